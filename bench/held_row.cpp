// What job rows whose removal keeps failing cost the queue: the poll ticks once a second on the
// program's jobs, the real receipt and the simulated printer, with the held rows first in the
// queue and order 1001's receipt and a daily closing behind them. The removal of a held row fails
// either because another transaction holds it (each try waits the bounded lock time; one row, and
// four) or because a trigger refuses it. Prints the longest tick, the longest freeze (ticks that
// follow each other at once: the timer delivers a tick that fell due while the main thread was
// busy as soon as it is free), how often the held rows were tried and the share of the time those
// tries took (over the whole run, and after each held row's first try, with the longest freeze
// then), and when the rows behind them printed. Run under tools/db/test-server.sh, e.g.
//   source tools/db/test-server.sh && fiskalna_test_server_start && build/bench/held_row
// Argument: [SECONDS (120)].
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

struct Scenario {
  const char* name;
  int heldRows;  // the rows of orders 1002, then 3001, 3002, ...
  bool locked;   // held by another transaction's lock, else refused by a trigger
};

// The held rows: order 1002's, then those of orders 3001, 3002, ... (one article each), which
// the bench adds to the sample data. `column` names orders_id in the statement.
std::string HeldRows(const std::string& column) {
  return column + " = 1002 or " + column + " between 3001 and 3099";
}

void AddOrder(const jobstest::JobsOnServer& f, int orders) {
  const std::string id = std::to_string(orders);
  f.database.Execute("insert into orders (orders_id, operator_id, orders_discount) values (" + id +
                     ", 1, 0)");
  f.database.Execute(
      "insert into d_ord_articles (ora_id, ORDERS_ID, ora_name, ora_num, ora_price, ora_discount, "
      "vat_id) values (" +
      id + ", " + id + ", 'Kawa', 1, 8.00, 0, 1)");
}

void Run(const Scenario& scenario, int seconds) {
  jobstest::JobsOnServer f(testsupport::TestDatabase::Contents::kSampleData, {});
  f.Insert(1002, 2, "T", "POSNET", 1, 0);
  for (int row = 1; row < scenario.heldRows; ++row) {
    AddOrder(f, 3000 + row);
    f.Insert(3000 + row, 2, "T", "POSNET", 1, 0);
  }
  f.Insert(1001, 2, "T", "POSNET", 1, 1);
  f.Insert(-100, 2, "Z", "POSNET", 1, 2);
  std::optional<testsupport::RowsHeld> held;
  if (scenario.locked) {
    held.emplace(f.database.Params(),
                 "update paragony set kolejka = kolejka where " + HeldRows("orders_id"));
  } else {
    f.database.Execute("create exception kept 'kept'");
    f.database.Execute("create trigger keep for paragony before delete as begin if (" +
                       HeldRows("old.orders_id") + ") then exception kept; end");
  }
  const auto start = Clock::now();
  double longestTick = 0, longestFreeze = 0, longestLaterFreeze = 0, freeze = 0, laterFreeze = 0,
         inTries = 0, inLaterTries = 0;
  double receiptAt = -1, closingAt = -1;
  int tries = 0;
  auto lastEnd = start;
  auto firstTriesEnd = start;  // when each held row has been tried once
  while (Clock::now() - start < std::chrono::seconds(seconds)) {
    const auto tickStart = Clock::now();
    const std::size_t before =
        Count(fakes::ReadBytes(f.folder.Path() / "fisk.log"), "NIEUDANE USTAWIENIE/USUWANIE");
    f.poll.TdrukTimer();
    const auto tickEnd = Clock::now();
    const double took = Seconds(tickEnd - tickStart);
    longestTick = std::max(longestTick, took);
    const bool atOnce = tickStart - lastEnd < std::chrono::milliseconds(50);
    freeze = (atOnce ? freeze : 0) + took;
    longestFreeze = std::max(longestFreeze, freeze);
    // A freeze after the first tries counts from their end.
    laterFreeze = tries < scenario.heldRows ? 0 : (atOnce ? laterFreeze : 0) + took;
    longestLaterFreeze = std::max(longestLaterFreeze, laterFreeze);
    lastEnd = tickEnd;
    if (Count(fakes::ReadBytes(f.folder.Path() / "fisk.log"), "NIEUDANE USTAWIENIE/USUWANIE") >
        before) {
      ++tries;
      inTries += took;
      if (tries > scenario.heldRows) inLaterTries += took;
      if (tries == scenario.heldRows) firstTriesEnd = tickEnd;
    }
    for (const auto& frame : f.printer.Frames()) {
      if (receiptAt < 0 && frame.body.rfind("trend", 0) == 0)
        receiptAt = Seconds(Clock::now() - start);
      if (closingAt < 0 && frame.body == "#r") closingAt = Seconds(Clock::now() - start);
    }
    std::this_thread::sleep_until(tickStart + std::chrono::seconds(1));
  }
  const double rest = Seconds(Clock::now() - firstTriesEnd);
  held.reset();
  std::printf(
      "%s: longest tick %.2f s, longest freeze %.1f s; held rows tried %d times in %d s, %.1f %% "
      "of the time; in the %.0f s after each row's first try %d tries, %.1f %% of that time, "
      "longest freeze %.1f s; "
      "receipt behind printed after %.1f s, daily closing after %.1f s\n",
      scenario.name, longestTick, longestFreeze, tries, seconds, 100 * inTries / seconds, rest,
      tries - std::min(tries, scenario.heldRows), 100 * inLaterTries / rest, longestLaterFreeze,
      receiptAt, closingAt);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 120;
  for (const Scenario& scenario : {Scenario{"one row locked by another transaction", 1, true},
                                   Scenario{"four rows locked by another transaction", 4, true},
                                   Scenario{"one row refused by a trigger", 1, false}}) {
    Run(scenario, seconds);
  }
  return 0;
}
