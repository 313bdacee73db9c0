// Cost of one poll tick through the loopback Firebird server: each tick creates and frees its own
// transaction and query, and reads the whole queue of its terminal, so that the rows waiting
// beside it are known. Measured with an empty queue, then with 10, 1,000 and 10,000 rows of the
// terminal that wait beside the queue: rows that can never start (a Null kolejka), and bad orders
// (every try of one fails as order data that cannot make a receipt; each tick tries one of them
// in turn). Bad orders stop at 1,000: each must fail once before it waits, one a tick. Run under
// tools/db/test-server.sh (it needs the FISKALNA_TEST_DB_* variables), e.g.
//   source tools/db/test-server.sh && fiskalna_test_server_start && build/bench/poll_tick
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "server/poll.h"
#include "server/receipt_data_error.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_message_boxes.h"
#include "tests/fakes/recording_print_jobs.h"
#include "tests/support/test_database.h"

namespace {

struct Figures {
  double median, p99, max;  // microseconds
};

// The poll of terminal 1 on a fresh database holding `rows` rows of that terminal: rows that can
// never start, or bad orders.
class PollOnQueue {
 public:
  PollOnQueue(int rows, bool badOrders) {
    state_.settings.TerminalId = "1";
    if (rows > 0) {
      // One statement: numbers from a join of a system table with itself.
      database_.Execute(
          "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port, kolejka) "
          "select first " +
          std::to_string(rows) + " 5000 + row_number() over (), 1, 'T', 'POSNET', 1, " +
          (badOrders ? "0" : "null") + " from rdb$types a cross join rdb$types b");
    }
    if (badOrders) jobs_.during = [] { throw server::ReceiptDataError("zle dane"); };
    state_.POS1 = platform::db::NewFirebirdDatabase(database_.Params());
    state_.POS1->Connect();
    // The first tick shows the icon and says the rows that cannot start; a bad order waits
    // beside the queue once it has failed, one a tick.
    for (int tick = 0; tick <= (badOrders ? rows : 0); ++tick) poll_.TdrukTimer();
  }

  Figures Measure(int ticks) {
    std::vector<double> micros;
    micros.reserve(ticks);
    for (int i = 0; i < ticks; ++i) {
      const auto start = std::chrono::steady_clock::now();
      poll_.TdrukTimer();
      micros.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count());
    }
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2], micros[micros.size() * 99 / 100], micros.back()};
  }
  // Jobs started that should not have been: only bad orders may start, and each then fails.
  bool Clean(bool badOrders) const { return badOrders || jobs_.started.empty(); }

 private:
  testsupport::TestDatabase database_{testsupport::TestDatabase::Contents::kSchemaOnly};
  server::ProgramState state_;
  server::PlainStatusWindow window_;
  fakes::FakeMessageBoxes boxes_;
  fakes::FakeClock clock_;
  fakes::RecordingPrintJobs jobs_;
  server::Poll poll_{state_, {window_, boxes_, clock_, jobs_, [](const std::string&) {}}};
};

}  // namespace

int main() {
  constexpr int kTicks = 1000;
  PollOnQueue empty(0, false);
  const Figures base = empty.Measure(kTicks);
  std::printf("poll tick, empty queue, %d ticks: median %.0f us, p99 %.0f us, max %.0f us\n",
              kTicks, base.median, base.p99, base.max);
  bool clean = empty.Clean(false);

  const struct {
    const char* what;
    bool badOrders;
    std::vector<int> counts;
  } kinds[] = {{"rows that can never start", false, {10, 1000, 10000}},
               {"bad orders", true, {10, 1000}}};
  for (const auto& kind : kinds) {
    for (const int rows : kind.counts) {
      PollOnQueue queue(rows, kind.badOrders);
      const int ticks = std::clamp(200000 / rows, 20, kTicks);
      const Figures f = queue.Measure(ticks);
      std::printf(
          "poll tick, %5d %s waiting beside the queue, %d ticks: median %.0f us, p99 %.0f us "
          "(%.1f us a row over the empty tick)\n",
          rows, kind.what, ticks, f.median, f.p99, (f.median - base.median) / rows);
      clean = clean && queue.Clean(kind.badOrders);
    }
  }
  return clean ? 0 : 1;
}
