// How long a fiscal receipt holds the main thread when the point-of-sale side keeps the order's
// row locked in an open transaction: the poll tick that runs the receipt of sample order 1001 on
// the simulated printer is timed with the row free and with it locked (the booking then waits for
// the lock at most the bounded time, fails and is said). Run under tools/db/test-server.sh, e.g.
//   source tools/db/test-server.sh && fiskalna_test_server_start && build/bench/locked_order_row
// Argument: [RUNS (3)].
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "tests/integration/jobs/jobs_fixture.h"
#include "tests/support/other_transaction.h"

namespace {

// One tick of the poll that prints order 1001, in seconds; the order's row locked when asked.
double TimedTick(bool locked) {
  jobstest::JobsOnServer f(testsupport::TestDatabase::Contents::kSampleData, {});
  f.log.SetEnabled(false);
  f.Insert(1001, 2, "T", "POSNET", 1, 0);
  std::optional<testsupport::RowsHeld> held;
  if (locked) {
    held.emplace(f.database.Params(),
                 "update orders set orders_table = orders_table where orders_id = 1001");
  }
  const auto start = std::chrono::steady_clock::now();
  f.poll.TdrukTimer();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  for (const bool locked : {false, true}) {
    double longest = 0;
    for (int i = 0; i < runs; ++i) {
      const double took = TimedTick(locked);
      longest = took > longest ? took : longest;
    }
    std::printf("poll tick printing order 1001, order row %s: longest %.2f s (%d runs)\n",
                locked ? "locked by another transaction" : "free", longest, runs);
  }
  return 0;
}
