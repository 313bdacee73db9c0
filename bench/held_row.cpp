// What a job row whose removal keeps failing costs the queue: the poll ticks once a second on the
// program's jobs, the real receipt and the simulated printer, with order 1002's row first in the
// queue and order 1001's receipt and a daily closing behind it. The removal of 1002's row fails
// either because another transaction holds the row (each try waits the bounded lock time) or
// because a trigger refuses it. Prints the longest tick (the main thread is frozen for it), how
// often and how long the held row was tried, and when the rows behind it printed. Run under
// tools/db/test-server.sh, e.g.
//   source tools/db/test-server.sh && fiskalna_test_server_start && build/bench/held_row
// Argument: [SECONDS (60)].
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "tests/integration/jobs/jobs_fixture.h"
#include "tests/support/other_transaction.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

void Run(bool locked, int seconds) {
  jobstest::JobsOnServer f(testsupport::TestDatabase::Contents::kSampleData, {});
  f.Insert(1002, 2, "T", "POSNET", 1, 0);
  f.Insert(1001, 2, "T", "POSNET", 1, 1);
  f.Insert(-100, 2, "Z", "POSNET", 1, 2);
  std::optional<testsupport::RowsHeld> held;
  if (locked) {
    held.emplace(f.database.Params(),
                 "update paragony set kolejka = kolejka where orders_id = 1002");
  } else {
    f.database.Execute("create exception kept 'kept'");
    f.database.Execute(
        "create trigger keep for paragony before delete as begin if (old.orders_id = 1002) then "
        "exception kept; end");
  }
  const auto start = Clock::now();
  double longest = 0, inTries = 0, receiptAt = -1, closingAt = -1;
  int tries = 0;
  while (Clock::now() - start < std::chrono::seconds(seconds)) {
    const auto tickStart = Clock::now();
    const std::size_t before =
        Count(fakes::ReadBytes(f.folder.Path() / "fisk.log"), "NIEUDANE USTAWIENIE/USUWANIE");
    f.poll.TdrukTimer();
    const double took = Seconds(Clock::now() - tickStart);
    longest = std::max(longest, took);
    if (Count(fakes::ReadBytes(f.folder.Path() / "fisk.log"), "NIEUDANE USTAWIENIE/USUWANIE") >
        before) {
      ++tries;
      inTries += took;
    }
    for (const auto& frame : f.printer.Frames()) {
      if (receiptAt < 0 && frame.body.rfind("trend", 0) == 0)
        receiptAt = Seconds(Clock::now() - start);
      if (closingAt < 0 && frame.body == "#r") closingAt = Seconds(Clock::now() - start);
    }
    std::this_thread::sleep_until(tickStart + std::chrono::seconds(1));
  }
  held.reset();
  std::printf(
      "removal %s: longest tick %.2f s; held row tried %d times in %d s, %.1f %% of the time; "
      "receipt behind it printed after %.1f s, daily closing after %.1f s\n",
      locked ? "locked by another transaction" : "refused by a trigger", longest, tries, seconds,
      100 * inTries / seconds, receiptAt, closingAt);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  Run(true, seconds);
  Run(false, seconds);
  return 0;
}
