#include "server/poll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "server/date_time_text.h"
#include "server/print_job_frame.h"
#include "server/receipt_data_error.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_database.h"
#include "tests/fakes/fake_message_boxes.h"
#include "tests/fakes/recording_print_jobs.h"

namespace server {
namespace {

using platform::db::DateTime;
using platform::db::Null;
using platform::db::Value;

// A row of paragony; its record key is made of its order and kind.
fakes::Row JobRow(Value orders, Value terminal, const char* kind, Value model, Value port,
                  Value queue, Value from = Null{}, Value to = Null{}) {
  const std::string key =
      (std::holds_alternative<std::int64_t>(orders) ? std::to_string(std::get<std::int64_t>(orders))
                                                    : std::string("?")) +
      kind;
  return {{"orders_id", orders},
          {"terminal_id", terminal},
          {"poprawny", std::string(kind)},
          {"fiskalna", model},
          {"port", port},
          {"kolejka", queue},
          {"data_od", from},
          {"data_do", to},
          {"row_key", key}};
}

const DateTime kFrom{2026, 3, 1, 13, 45, 0};
const DateTime kTo{2026, 3, 31, 0, 0, 0};

class PollTest : public ::testing::Test {
 protected:
  PollTest() {
    state_.settings.TerminalId = "2";
    auto database = std::make_unique<fakes::FakeDatabase>();
    database_ = database.get();
    database_->SucceedConnect();
    state_.POS1 = std::move(database);
  }

  void Queue(std::vector<fakes::Row> rows) {
    database_->ClearHandlers();
    database_->OnSql("from paragony", std::move(rows));
  }

  ProgramState state_;
  fakes::FakeDatabase* database_;
  PlainStatusWindow window_;
  fakes::FakeMessageBoxes boxes_;
  fakes::FakeClock clock_{std::chrono::system_clock::from_time_t(0)};
  fakes::RecordingPrintJobs jobs_;
  std::vector<std::string> log_;
  Poll poll_{state_, {window_, boxes_, clock_, jobs_, [this](const std::string& line) {
                        log_.push_back(line);
                      }}};
};

TEST_F(PollTest, DispatchesTheFirstRowByItsKind) {
  const struct {
    fakes::Row row;
    int printBusy;
    std::vector<std::string> started;
  } cases[] = {
      {JobRow(1234, 2, "T", "POSNET", 1, 3), 0, {"T 1234 1 2 3 POSNET"}},
      {JobRow(1234, Null{}, "T", "posnet", 4, 0), 0, {"T 1234 4 1 0 posnet"}},
      {JobRow(1234, 2, "T", "POSNET", 1, 0), 1, {}},  // busy printer: the row waits
      {JobRow(-100, 2, "Z", "POSNET", 1, 0), 1, {"Z 1 2 POSNET"}},
      {JobRow(-100, 2, "O", "EMAR", 3, 0, kFrom, kTo),
       0,
       {"O 3 2 EMAR 2026-03-01 13:45:00 2026-03-31 00:00:00"}},
      {JobRow(77, 2, "N", "POSNET", 1, 0), 0, {"N 77 1 POSNET"}},
      {JobRow(77, 2, "X", "POSNET", 1, 0), 0, {"T 77 1 2 0 POSNET"}},  // any other kind
  };
  for (const auto& c : cases) {
    jobs_.started.clear();
    state_.counters.PrintBusy = c.printBusy;
    Queue({c.row, JobRow(9, 2, "Z", "POSNET", 1, 5)});
    poll_.TdrukTimer();
    EXPECT_EQ(jobs_.started, c.started) << std::get<std::string>(c.row.at("poprawny"));
  }
  const auto& select = database_->Statements().back();
  EXPECT_NE(select.sql.find("order by kolejka, poprawny"), std::string::npos);
  EXPECT_EQ(select.params, (fakes::BoundParams{{"terminal_id", std::int64_t{2}}}));
  // The selection only reads: every tick's transaction is a read-only one.
  EXPECT_EQ(database_->TransactionModes(),
            std::vector(std::size(cases), platform::db::TransactionMode::kReadOnly));
  EXPECT_TRUE(boxes_.Errors().empty());
}

TEST_F(PollTest, RowsThatCanNeverStartArePassedOverOnceAndKept) {
  Queue({JobRow(1, 2, "T", "POSNET", 1, Null{}), JobRow(-100, 2, "O", "POSNET", 1, 0, kFrom),
         JobRow(Null{}, 2, "Z", "POSNET", 1, 0), JobRow(5, 2, "T", "POSNET", "abc", 0),
         JobRow(-100, 2, "Z", "POSNET", 2, 1)});
  poll_.TdrukTimer();
  poll_.TdrukTimer();
  EXPECT_EQ(jobs_.started, (std::vector<std::string>{"Z 2 2 POSNET", "Z 2 2 POSNET"}));
  ASSERT_EQ(log_.size(), 4u);  // one line per passed-over row, not one per tick
  EXPECT_NE(log_[0].find("(brak warto\x9C"
                         "ci w kolumnie kolejka): "),
            std::string::npos)
      << log_[0];
  EXPECT_NE(log_[0].find("kolejka=Null"), std::string::npos) << log_[0];
  EXPECT_NE(log_[1].find("(raport okresowy bez data_od lub data_do): "), std::string::npos)
      << log_[1];
  EXPECT_NE(log_[3].find("'abc' is not a valid integer value"), std::string::npos) << log_[3];
  EXPECT_EQ(database_->Count("exec"), 0);  // nothing deleted
  EXPECT_TRUE(boxes_.Errors().empty());
}

// A bad order must neither hold up the queue nor be said every second, and once mended it prints.
TEST_F(PollTest, ABadOrderIsSaidOnceWaitsBehindTheOtherRowsAndIsTriedAgainWhenNothingElseCan) {
  bool orderBad = true;
  jobs_.during = [&] {
    if (orderBad && jobs_.started.back().rfind("T 8 ", 0) == 0) {
      throw ReceiptDataError("brak zam\xF3wienia 8");
    }
  };
  const auto bad = JobRow(8, 2, "T", "POSNET", 1, 0);
  Queue({bad, JobRow(-100, 2, "Z", "POSNET", 1, 1)});
  poll_.TdrukTimer();  // the bad order, said
  poll_.TdrukTimer();  // the report behind it
  Queue({bad});
  poll_.TdrukTimer();  // tried again, not said again
  orderBad = false;
  poll_.TdrukTimer();  // mended: printed
  EXPECT_EQ(jobs_.started, (std::vector<std::string>{"T 8 1 2 0 POSNET", "Z 1 2 POSNET",
                                                     "T 8 1 2 0 POSNET", "T 8 1 2 0 POSNET"}));
  ASSERT_EQ(boxes_.Errors().size(), 1u);
  EXPECT_EQ(boxes_.Errors()[0],
            "Zam\xF3wienie 8 nie mo\xBF"
            "e by\xE6 wydrukowane: brak zam\xF3wienia 8");
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("(brak zam\xF3wienia 8): orders_id=8"), std::string::npos) << log_[0];
}

// The orders of the given started jobs ("T 2371 ..." gives 2371), fiscal receipts only.
std::vector<int> ReceiptOrders(const std::vector<std::string>& started) {
  std::vector<int> orders;
  for (const auto& job : started) {
    if (job.rfind("T ", 0) == 0) orders.push_back(std::stoi(job.substr(2)));
  }
  return orders;
}

// Every waiting row gets its turn, the one tried longest ago first: when the older of two bad
// orders is mended it prints at the next tick, whatever the newer one does.
TEST_F(PollTest, WaitingRowsTakeTurnsTheOneTriedLongestAgoFirst) {
  std::set<int> badOrders{2371, 2372};
  jobs_.during = [&] {
    if (badOrders.count(ReceiptOrders(jobs_.started).back()) != 0) {
      throw ReceiptDataError("zle dane");
    }
  };
  Queue({JobRow(2371, 2, "T", "POSNET", 1, 0), JobRow(2372, 2, "T", "POSNET", 1, 0)});
  for (int tick = 0; tick < 4; ++tick) poll_.TdrukTimer();
  badOrders.erase(2371);  // tried longest ago: its turn is next
  poll_.TdrukTimer();
  Queue({JobRow(2372, 2, "T", "POSNET", 1, 0)});
  poll_.TdrukTimer();
  EXPECT_EQ(ReceiptOrders(jobs_.started), (std::vector<int>{2371, 2372, 2371, 2372, 2371, 2372}));
  EXPECT_EQ(boxes_.Errors().size(), 2u);
}

// What is remembered of a waiting row goes when the row leaves the table: a new row that comes
// back in the same record with the same values (Firebird reuses record keys) is a row like any
// other, started ahead of the rows behind it and said again when it fails again.
TEST_F(PollTest, ARowThatLeftAndComesBackInTheSameRecordIsARowLikeAnyOther) {
  const struct {
    std::int64_t orders;
    std::function<void()> fail;
  } cases[] = {
      {8, [] { throw ReceiptDataError("brak zam\xF3wienia 8"); }},
      {9, [] { throw JobRowsKept("NIEUDANE USTAWIENIE/USUWANIE: lock conflict"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orders);
    jobs_.started.clear();
    const std::size_t said = boxes_.Errors().size();
    jobs_.during = [&] {
      if (jobs_.started.back().rfind("T ", 0) == 0) c.fail();
    };
    const auto row = JobRow(c.orders, 2, "T", "POSNET", 1, 0);
    const auto closing = JobRow(-100, 2, "Z", "POSNET", 1, 1);
    Queue({row, closing});
    poll_.TdrukTimer();  // fails and waits beside the queue
    Queue({});
    poll_.TdrukTimer();  // the rows have left the table
    Queue({row, closing});
    poll_.TdrukTimer();
    const std::string receipt = "T " + std::to_string(c.orders) + " 1 2 0 POSNET";
    EXPECT_EQ(jobs_.started, (std::vector<std::string>{receipt, receipt}));
    EXPECT_EQ(boxes_.Errors().size(), said + 2);
  }
}

// Rows whose removal fails (here four rows held by a lock: each try waits the 5 s lock bound)
// share one pause, so their tries hold the main thread for about a sixth of the time however
// many there are; each still gets its turn, the one tried longest ago first, and a bad order
// beside them keeps its try at every free tick.
TEST_F(PollTest, RowsWhoseRemovalFailsShareOnePauseAndTakeTurns) {
  jobs_.during = [&] {
    if (ReceiptOrders(jobs_.started).back() == 8) throw ReceiptDataError("zle dane");
    clock_.Sleep(5000);
    throw JobRowsKept("NIEUDANE USTAWIENIE/USUWANIE: lock conflict");
  };
  std::vector<fakes::Row> queue;
  for (const int orders : {1, 2, 3, 4, 8}) queue.push_back(JobRow(orders, 2, "T", "POSNET", 1, 0));
  Queue(queue);
  const auto tick = [&] {
    poll_.TdrukTimer();
    clock_.Advance(std::chrono::seconds(1));
  };
  for (int first = 0; first < 5; ++first) tick();  // each row's first try, in queue order
  EXPECT_EQ(ReceiptOrders(jobs_.started), (std::vector<int>{1, 2, 3, 4, 8}));

  jobs_.started.clear();
  const auto from = clock_.Now();
  const int heldBefore = clock_.TotalSleptMs();
  constexpr int kTicks = 600;
  for (int i = 0; i < kTicks; ++i) tick();
  const double held = (clock_.TotalSleptMs() - heldBefore) / 1000.0;
  const double elapsed = std::chrono::duration<double>(clock_.Now() - from).count();
  EXPECT_LE(held / elapsed, 0.2) << held << " s of " << elapsed << " s";

  std::vector<int> removalTries;
  int badOrderTries = 0;
  for (const int orders : ReceiptOrders(jobs_.started)) {
    if (orders == 8) {
      ++badOrderTries;
    } else {
      removalTries.push_back(orders);
    }
  }
  ASSERT_GE(removalTries.size(), 12u);  // each held row three times at least
  for (std::size_t i = 0; i < removalTries.size(); ++i) {
    EXPECT_EQ(removalTries[i], static_cast<int>(i % 4) + 1) << "try " << i;
  }
  EXPECT_EQ(badOrderTries + removalTries.size(), static_cast<std::size_t>(kTicks));
}

// A row whose removal the database refuses (a trigger, a lock held longer than the job waits):
// said once, the rows behind it go first, and it is tried again only when nothing else waits and
// its pause is over; once the removal succeeds it prints once.
TEST_F(PollTest, ARowThatCannotBeRemovedWaitsBesideTheQueueAndIsRetriedAfterAPause) {
  bool refused = true;
  jobs_.during = [&] {
    if (jobs_.started.back().rfind("T 5 ", 0) != 0) return;
    clock_.Sleep(5000);  // the job's bounded lock wait
    if (refused) throw JobRowsKept("NIEUDANE USTAWIENIE/USUWANIE: lock conflict");
  };
  const auto kept = JobRow(5, 2, "T", "POSNET", 1, 0);
  Queue({kept, JobRow(-100, 2, "Z", "POSNET", 1, 1)});
  poll_.TdrukTimer();  // refused
  poll_.TdrukTimer();  // the report behind it
  Queue({kept});
  int ticks = 0;
  const auto tries = [&] {
    return std::count(jobs_.started.begin(), jobs_.started.end(), "T 5 1 2 0 POSNET");
  };
  while (tries() < 2 && ticks < 100) {
    poll_.TdrukTimer();
    clock_.Advance(std::chrono::seconds(1));
    ++ticks;
  }
  // Tried again no sooner than five times the 5 s it held the main thread.
  EXPECT_GE(ticks, 24);
  EXPECT_EQ(jobs_.started[1], "Z 1 2 POSNET");
  refused = false;
  while (tries() < 3 && ticks < 200) {
    poll_.TdrukTimer();
    clock_.Advance(std::chrono::seconds(1));
    ++ticks;
  }
  EXPECT_EQ(tries(), 3);
  EXPECT_EQ(boxes_.Errors(),
            (std::vector<std::string>{"NIEUDANE USTAWIENIE/USUWANIE: lock conflict"}));
}

// What is remembered of passed-over rows goes with them: the same row written again is said again.
TEST_F(PollTest, APassedOverRowThatLeavesAndComesBackIsSaidAgain) {
  const auto never = JobRow(1, 2, "T", "POSNET", 1, Null{});
  Queue({never});
  poll_.TdrukTimer();
  poll_.TdrukTimer();
  Queue({});
  poll_.TdrukTimer();
  Queue({never});
  poll_.TdrukTimer();
  EXPECT_EQ(log_.size(), 2u);
}

TEST_F(PollTest, AfterAStopRequestNoTickStartsAJob) {
  Queue({JobRow(-100, 2, "Z", "POSNET", 1, 0)});
  state_.counters.stopRequested = true;
  poll_.TdrukTimer();
  poll_.TdrukTimer();
  EXPECT_TRUE(jobs_.started.empty());
}

TEST_F(PollTest, ReportRowsHandTheirOrderIdToTheJob) {
  Queue({JobRow(0, 2, "Z", "POSNET", 1, 0)});
  poll_.TdrukTimer();
  EXPECT_EQ(jobs_.started, (std::vector<std::string>{"Z 1 2 POSNET row=0"}));
}

TEST_F(PollTest, FirstTickShowsTheIconEvenWhileARequestIsInServiceAndTheGateStopsTheRest) {
  state_.counters.ClientThreadCount = 1;
  Queue({JobRow(-100, 2, "Z", "POSNET", 1, 0)});
  poll_.TdrukTimer();
  EXPECT_TRUE(window_.TrayIconShown());
  EXPECT_EQ(window_.TrayIconAttempts(), 1);
  EXPECT_TRUE(database_->Events().empty());
  state_.counters.ClientThreadCount = 0;
  poll_.TdrukTimer();
  EXPECT_EQ(jobs_.started.size(), 1u);
}

TEST_F(PollTest, WithoutANotificationAreaTheIconStepIsTriedAgainAtEachTickUntilTheIconIsIn) {
  window_.SetSystemTrayAvailable(false);
  Queue({JobRow(-100, 2, "Z", "POSNET", 1, 0)});
  poll_.TdrukTimer();
  poll_.TdrukTimer();
  EXPECT_EQ(window_.TrayIconAttempts(), 2);
  EXPECT_FALSE(window_.TrayIconShown());
  EXPECT_EQ(jobs_.started.size(), 2u);  // the rest of each tick runs as ever
  window_.SetSystemTrayAvailable(true);
  for (int i = 0; i < 3; ++i) poll_.TdrukTimer();
  EXPECT_EQ(window_.TrayIconAttempts(), 3);
  EXPECT_TRUE(window_.TrayIconShown());
  EXPECT_EQ(jobs_.started.size(), 5u);
}

TEST_F(PollTest, LostConnectionLogsOneLinePerTickAndReconnectsLater) {
  database_->FailConnect("Unable to complete network request");
  database_->SetConnected(false);
  poll_.TdrukTimer();
  poll_.TdrukTimer();
  const std::string line = LongTimeText(clock_.Now()) + " ---Brak polaczenia z baza---";
  EXPECT_EQ(log_, (std::vector<std::string>{line, line}));
  EXPECT_EQ(database_->Count("open"), 0);
  database_->SucceedConnect();
  Queue({JobRow(-100, 2, "Z", "POSNET", 1, 0)});
  poll_.TdrukTimer();
  EXPECT_EQ(jobs_.started.size(), 1u);
  EXPECT_TRUE(boxes_.Errors().empty());
}

TEST_F(PollTest, FailingTicksShowTheirErrorOnceUntilATickSucceeds) {
  database_->FailSql("from paragony", "Table unknown PARAGONY");
  for (int i = 0; i < 3; ++i) poll_.TdrukTimer();
  EXPECT_EQ(boxes_.Errors(), (std::vector<std::string>{"Table unknown PARAGONY"}));
  Queue({});
  poll_.TdrukTimer();
  database_->ClearHandlers();
  database_->FailSql("from paragony", "Table unknown PARAGONY");
  poll_.TdrukTimer();
  EXPECT_EQ(boxes_.Errors().size(), 2u);
  state_.settings.TerminalId = "";
  Queue({});
  poll_.TdrukTimer();  // the error of the last tick is still the one shown
  EXPECT_EQ(boxes_.Errors().size(), 2u);
}

TEST_F(PollTest, TicksNeverNestAndAJobErrorIsShownByTheTick) {
  Queue({JobRow(-100, 2, "Z", "POSNET", 1, 0)});
  jobs_.during = [this] {
    jobs_.during = nullptr;
    poll_.TdrukTimer();  // a tick that arrives while the job waits in a modal box
    throw std::runtime_error("job failed");
  };
  poll_.TdrukTimer();
  EXPECT_EQ(jobs_.started.size(), 1u);
  EXPECT_EQ(boxes_.Errors(), (std::vector<std::string>{"job failed"}));
}

}  // namespace
}  // namespace server
