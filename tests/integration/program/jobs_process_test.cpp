// The print jobs of the program as a process, with the real database server and the simulated
// printer: one row gives one print, bad order data loses nothing, and a locked row holds nothing
// for long.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/firebird/database.h"
#include "tests/intake/test_client.h"
#include "tests/integration/program/program_run.h"
#include "tests/support/other_transaction.h"
#include "tests/support/test_database.h"
#include "tools/simulator/printer_simulator.h"

namespace {

using programtest::ProgramRun;
using testsupport::TestDatabase;
using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using platform::db::Value;

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The program on a database of its own with the simulated printer as COM1.
struct ProgramWithPrinter {
  explicit ProgramWithPrinter(TestDatabase::Contents contents = TestDatabase::Contents::kSampleData)
      : database(contents) {
    run.WriteIni(database.Params().databaseName);
  }
  void Start() {
    run.Start();
    ASSERT_TRUE(run.WaitForStderr("Nasłuchiwanie...")) << run.Stderr();
  }
  void Queue(int orders, const char* kind, int kolejka) const {
    database.Execute(
        "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port, kolejka) "
        "values (:o, 1, :k, 'POSNET', 1, :q)",
        {{"o", std::int64_t{orders}}, {"k", std::string(kind)}, {"q", std::int64_t{kolejka}}});
  }
  // A report row: a daily closing, or a periodic report of the two days (and times).
  void QueueReport(const char* kind, int kolejka, Value from = platform::db::Null{},
                   Value to = platform::db::Null{}) const {
    database.Execute(
        "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port, kolejka, data_od, "
        "data_do) values (-100, 1, :k, 'POSNET', 1, :q, :f, :t)",
        {{"k", std::string(kind)}, {"q", std::int64_t{kolejka}}, {"f", from}, {"t", to}});
  }
  Strings Bodies() const {
    Strings bodies;
    for (const auto& frame : printer.Frames()) bodies.push_back(frame.body);
    return bodies;
  }
  std::size_t BodiesLike(const std::string& part) const {
    std::size_t count = 0;
    for (const auto& body : Bodies()) count += body.find(part) != std::string::npos;
    return count;
  }
  std::size_t JobRows() const {
    return database.Query("select orders_id from paragony", {"orders_id"}).size();
  }
  // fisk.log as one text: the log view wraps a long line at word boundaries and keeps the blank at
  // the end of each piece, so the pieces joined again give the line as it was written.
  std::string LogFileText() const {
    std::string text;
    for (const auto& line : run.LogFileLines()) text += line;
    return text;
  }
  bool WaitForLogFileText(const std::string& text, std::chrono::seconds limit) const {
    return ProgramRun::WaitFor([&] { return LogFileText().find(text) != std::string::npos; },
                               limit);
  }
  // Waits until standard error holds the text the given number of times.
  bool WaitForStderrCount(const std::string& text, std::size_t count) const {
    return ProgramRun::WaitFor([&] { return Count(run.Stderr(), text) == count; }, 10s);
  }
  Value Counter(int orders) const {
    return database
        .Query("select orders_print_fiscal from orders where orders_id = :o",
               {"orders_print_fiscal"}, {{"o", std::int64_t{orders}}})
        .at(0)
        .at("ORDERS_PRINT_FISCAL");
  }

  TestDatabase database;
  ProgramRun run;
  simulator::PrinterSimulator printer{run.Dir().string(), 1};
};

// Holds order 1001's row for another connection (testsupport::RowsHeld), as the point-of-sale side
// may while it edits the order.
const char* const kHoldOrder1001 =
    "update orders set orders_table = orders_table where orders_id = 1001";

// Each daily closing is a record in the printer's write-once fiscal memory.
TEST(JobsProcessTest, AReportRowIsPrintedOnceWhateverItsOrderId) {
  ProgramWithPrinter p(TestDatabase::Contents::kSchemaOnly);
  p.Start();
  p.Queue(0, "Z", 0);
  ASSERT_TRUE(p.printer.WaitForFrames(1, 10s)) << p.run.Stderr();
  std::this_thread::sleep_for(3s);  // three more ticks
  EXPECT_THAT(p.Bodies(), ::testing::ElementsAre("#r"));
  EXPECT_EQ(p.JobRows(), 0u);
}

// Report rows queued together: every requested report prints, and one asked for twice (for a
// periodic report: the same two days, whatever the times) prints once.
TEST(JobsProcessTest, EachQueuedReportPrintsAndARepeatedOneOnce) {
  using platform::db::DateTime;
  ProgramWithPrinter p(TestDatabase::Contents::kSchemaOnly);
  p.QueueReport("Z", 0);
  p.QueueReport("O", 1, DateTime{2026, 3, 1, 13, 45, 0}, DateTime{2026, 3, 31, 0, 0, 0});
  p.QueueReport("O", 2, DateTime{2026, 1, 1, 0, 0, 0}, DateTime{2026, 1, 31, 0, 0, 0});
  p.QueueReport("Z", 3);
  p.QueueReport("O", 4, DateTime{2026, 3, 1, 8, 0, 0}, DateTime{2026, 3, 31, 23, 59, 0});
  p.Start();
  ASSERT_TRUE(ProgramRun::WaitFor([&] { return p.JobRows() == 0; }, 30s)) << p.run.Stderr();
  std::this_thread::sleep_for(3s);  // three more ticks
  EXPECT_THAT(p.Bodies(), ::testing::ElementsAre("#r", "26;3;1;26;3;31;1#o", "26;1;1;26;1;31;1#o"));
}

// A trigger that refuses the deletion of one order's rows stands for a lock, a trigger or missing
// rights. The row waits beside the queue: said once, the rows behind it print, it is tried again
// only now and then, and once the deletion succeeds it prints once.
TEST(JobsProcessTest, ARowWhoseDeletionIsRefusedWaitsBesideTheQueueAndPrintsOnceItCanGo) {
  ProgramWithPrinter p;
  p.database.Execute("create exception paragony_kept 'job rows are kept'");
  p.database.Execute(
      "create trigger paragony_keep for paragony before delete as begin if (old.orders_id = 1002) "
      "then exception paragony_kept; end");
  p.Start();
  p.Queue(1002, "T", 0);
  p.Queue(1001, "T", 1);
  p.Queue(-100, "Z", 2);
  ASSERT_TRUE(ProgramRun::WaitFor([&] { return p.BodiesLike("#r") == 1; }, 60s)) << p.run.Stderr();
  EXPECT_EQ(p.BodiesLike("trend"), 1u);  // order 1001
  std::this_thread::sleep_for(5s);
  std::string err = p.run.Stderr();
  EXPECT_EQ(Count(err, "NIEUDANE USTAWIENIE/USUWANIE: "), 1u) << err;  // the box, once
  EXPECT_NE(err.find("job rows are kept"), std::string::npos) << err;
  // Tried again no more often than its pause allows (the first try and at most one more here).
  EXPECT_LE(Count(err, "  NIEUDANE USTAWIENIE/USUWANIE"), 3u) << err;
  EXPECT_EQ(p.JobRows(), 1u);

  p.database.Execute("drop trigger paragony_keep");
  ASSERT_TRUE(ProgramRun::WaitFor([&] { return p.JobRows() == 0; }, 60s)) << p.run.Stderr();
  ASSERT_TRUE(ProgramRun::WaitFor([&] { return p.BodiesLike("trend") == 2; }, 10s))
      << p.run.Stderr();
  std::this_thread::sleep_for(3s);
  EXPECT_EQ(p.BodiesLike("trend"), 2u);
  EXPECT_EQ(p.BodiesLike("#r"), 1u);
  err = p.run.Stderr();
  EXPECT_EQ(Count(err, "NIEUDANE USTAWIENIE/USUWANIE: "), 1u) << err;
}

// Four rows held by a lock: each try of one waits the 5 s lock bound. They share one pause, so
// after each row's first try their tries hold the program about a sixth of the time (a try about
// every 30 s) however many rows are held; once the lock is gone each gets its turn and prints.
TEST(JobsProcessTest, RowsHeldByALockShareOnePauseAndEachPrintsOnceFree) {
  ProgramWithPrinter p;
  p.Queue(1001, "T", 0);
  p.Queue(1002, "T", 1);
  p.QueueReport("Z", 2);
  p.QueueReport("O", 3, platform::db::DateTime{2026, 3, 1, 0, 0, 0},
                platform::db::DateTime{2026, 3, 31, 0, 0, 0});
  std::optional<testsupport::RowsHeld> held(std::in_place, p.database.Params(),
                                            "update paragony set kolejka = kolejka");
  p.Start();
  const std::string said = "NIEUDANE USTAWIENIE/USUWANIE: ";     // the error box, once a row
  const std::string tried = "  NIEUDANE USTAWIENIE/USUWANIE\n";  // the log line of each try
  ASSERT_TRUE(ProgramRun::WaitFor([&] { return Count(p.run.Stderr(), said) == 4; }, 60s))
      << p.run.Stderr();
  const std::size_t firstTries = Count(p.run.Stderr(), tried);
  std::this_thread::sleep_for(60s);
  // One pause for all: two tries in this minute. A pause of each row's own gave eight.
  const std::size_t tries = Count(p.run.Stderr(), tried) - firstTries;
  EXPECT_GE(tries, 1u);
  EXPECT_LE(tries, 4u) << p.run.Stderr();
  EXPECT_EQ(p.BodiesLike("trinit") + p.BodiesLike("#r") + p.BodiesLike("#o"), 0u);

  held.reset();
  ASSERT_TRUE(ProgramRun::WaitFor([&] { return p.JobRows() == 0; }, 90s)) << p.run.Stderr();
  ASSERT_TRUE(ProgramRun::WaitFor([&] { return p.Bodies().size() >= 2; }, 10s));
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(p.BodiesLike("trend"), 2u);
  EXPECT_EQ(p.BodiesLike("#r"), 1u);
  EXPECT_EQ(p.BodiesLike("#o"), 1u);
  EXPECT_EQ(Count(p.run.Stderr(), said), 4u);
}

// Order data that cannot make a receipt: nothing is printed, the row stays, the operator is told
// once, and the rows behind it are printed.
TEST(JobsProcessTest, BadOrderDataPrintsNothingKeepsItsRowAndHoldsUpNoOther) {
  ProgramWithPrinter p;
  const struct {
    int orders;
    const char* article;  // the values of one article row, or nullptr
    const char* discount;
  } bad[] = {
      {2001, "'Kawa', 1, 8.00, 0, null", "0"},      // no VAT rate id
      {2002, "null, 1, 8.00, 0, 1", "0"},           // no name
      {2003, "'Kawa', null, 8.00, 0, 1", "0"},      // no quantity
      {2004, "'Kawa', 1, null, 0, 1", "0"},         // no price
      {2005, "'Kawa', 1, 8.00, 0, 11", "0"},        // a rate id with no known percent
      {2006, "'Kawa', 1, 30000000.00, 0, 1", "0"},  // too large for the printer
      {2007, nullptr, nullptr},                     // no such order
      {2008, "'Kawa', 1, 8.00, 0, 1", "-5"},        // a negative bill discount
  };
  int ora = 100;
  for (const auto& order : bad) {
    if (order.discount) {
      p.database.Execute("insert into orders (orders_id, operator_id, orders_discount) values (" +
                         std::to_string(order.orders) + ", 1, " + order.discount + ")");
    }
    if (order.article) {
      p.database.Execute(
          "insert into d_ord_articles (ora_id, ORDERS_ID, ora_name, ora_num, ora_price, "
          "ora_discount, vat_id) values (" +
          std::to_string(++ora) + ", " + std::to_string(order.orders) + ", " + order.article + ")");
    }
    p.Queue(order.orders, "T", 0);
  }
  p.Queue(1001, "T", 1);
  p.Queue(-100, "Z", 2);
  p.Start();
  ASSERT_TRUE(ProgramRun::WaitFor([&] { return p.BodiesLike("#r") == 1; }, 60s)) << p.run.Stderr();
  std::this_thread::sleep_for(2s);  // the bad rows are tried again meanwhile

  EXPECT_EQ(p.BodiesLike("trinit"), 1u);  // order 1001 only
  EXPECT_EQ(p.BodiesLike("trend"), 1u);
  const std::string err = p.run.Stderr();
  for (const auto& order : bad) {
    EXPECT_EQ(Count(err, "Zamówienie " + std::to_string(order.orders) + " nie może być"), 1u)
        << order.orders << "\n"
        << err;
  }
  EXPECT_EQ(p.JobRows(), std::size(bad));
}

// The point-of-sale side holds order 1001's row in an open transaction: the job waits a bounded
// time, the printed receipt's failed booking is said, and the queue goes on.
TEST(JobsProcessTest, ALockedOrderRowHoldsTheJobBrieflyAndTheLostBookingIsSaid) {
  ProgramWithPrinter p;
  std::optional<testsupport::RowsHeld> held(std::in_place, p.database.Params(), kHoldOrder1001);
  p.Start();
  p.Queue(1001, "T", 0);
  p.Queue(-100, "Z", 1);
  ASSERT_TRUE(ProgramRun::WaitFor([&] { return p.BodiesLike("#r") == 1; }, 60s)) << p.run.Stderr();
  EXPECT_EQ(p.BodiesLike("trend"), 1u);
  EXPECT_NE(p.run.Stderr().find("NIEUDANE KSIEGOWANIE zamowienia 1001: licznik wydruku "
                                "fiskalnego nie zwiekszony"),
            std::string::npos)
      << p.run.Stderr();
  held.reset();
  const auto counter = p.database.Query(
      "select orders_print_fiscal from orders where "
      "orders_id = 1001",
      {"orders_print_fiscal"});
  EXPECT_EQ(counter.at(0).at("ORDERS_PRINT_FISCAL"), platform::db::Value{platform::db::Null{}});
}

// The printer's line goes away after the receipt's first line: the frames that follow cannot be
// written, so the receipt is not counted as printed. The order is marked, queued again and said
// in fisk.log with logging off; once a printer answers again it prints in full.
TEST(JobsProcessTest, AReceiptThePrinterNeverGotIsQueuedAgainAndPrintsInFullOnceAPrinterAnswers) {
  ProgramWithPrinter p;
  p.run.WriteIni(p.database.Params().databaseName, "timeout=300\nlogowanie=0\n");
  p.Start();
  p.Queue(1001, "T", 0);
  ASSERT_TRUE(ProgramRun::WaitFor([&] { return p.BodiesLike("trline") >= 1; }, 30s))
      << p.run.Stderr();
  p.printer.HangUp();
  const std::string unfinished = "NIEDOKONCZONY PARAGON zamowienia 1001";
  ASSERT_TRUE(p.run.WaitForStderr(unfinished, 60s)) << p.run.Stderr();
  EXPECT_EQ(p.BodiesLike("trend"), 0u);
  EXPECT_EQ(p.Counter(1001), Value{std::int64_t{-100}});
  ASSERT_TRUE(p.run.WaitForLogFileLine(unfinished, 10s))
      << "logging is off, yet the line is in fisk.log";

  simulator::PrinterSimulator back(p.run.Dir().string(), 1);
  ASSERT_TRUE(ProgramRun::WaitFor(
      [&] {
        const auto frames = back.Frames();
        return !frames.empty() && frames.back().body.rfind("trend", 0) == 0;
      },
      90s))
      << p.run.Stderr();
  // The whole receipt: its start, every line of the order (the sample order has five with an
  // amount) and its end.
  Strings bodies;
  for (const auto& frame : back.Frames())
    bodies.push_back(frame.body.substr(0, frame.body.find('\t')));
  EXPECT_EQ(std::count(bodies.begin(), bodies.end(), "trinit"), 1);
  EXPECT_EQ(std::count(bodies.begin(), bodies.end(), "trline"), 5);
  // The rows go before the receipt prints and the booking follows the printer's confirmation,
  // so wait for the booking itself.
  EXPECT_TRUE(ProgramRun::WaitFor([&] { return p.Counter(1001) == Value{std::int64_t{-99}}; }, 20s))
      << "counter: " << testing::PrintToString(p.Counter(1001)) << "\n"
      << p.run.Stderr();
  EXPECT_EQ(p.JobRows(), 0u);
}

// Each waiting bad order gets its turn: the mended one prints while the other stays bad.
TEST(JobsProcessTest, AMendedOrderPrintsWhileAnotherBadOrderStaysAheadOfIt) {
  ProgramWithPrinter p;
  for (int orders : {2371, 2372}) {
    p.database.Execute("insert into orders (orders_id, operator_id, orders_discount) values (" +
                       std::to_string(orders) + ", 1, 0)");
    p.database.Execute(
        "insert into d_ord_articles (ora_id, ORDERS_ID, ora_name, ora_num, ora_price, "
        "ora_discount, vat_id) values (" +
        std::to_string(orders) + ", " + std::to_string(orders) + ", 'Kawa', 1, 8.00, 0, 11)");
    p.Queue(orders, "T", 0);
  }
  p.Start();
  ASSERT_TRUE(ProgramRun::WaitFor(
      [&] {
        const std::string err = p.run.Stderr();
        return Count(err, "Zamówienie 2371 nie może być") == 1 &&
               Count(err, "Zamówienie 2372 nie może być") == 1;
      },
      20s))
      << p.run.Stderr();
  p.database.Execute("update d_ord_articles set vat_id = 1 where orders_id = 2372");
  ASSERT_TRUE(ProgramRun::WaitFor([&] { return p.BodiesLike("trend") == 1; }, 20s))
      << p.run.Stderr();
  EXPECT_EQ(p.JobRows(), 1u);  // 2371's row waits on
  EXPECT_EQ(Count(p.run.Stderr(), "Zamówienie 2371 nie może być"), 1u);
}

// A report row that carries a queued order's id is the report's: the receipt leaves it.
TEST(JobsProcessTest, AReceiptLeavesAReportRowThatCarriesItsOrderId) {
  ProgramWithPrinter p;
  p.Start();
  p.Queue(1001, "T", 0);
  p.Queue(1001, "Z", 1);
  ASSERT_TRUE(ProgramRun::WaitFor([&] { return p.BodiesLike("#r") == 1; }, 30s)) << p.run.Stderr();
  EXPECT_EQ(p.BodiesLike("trend"), 1u);
  EXPECT_EQ(p.JobRows(), 0u);
}

// What someone must book by hand reaches fisk.log at once, with logging off too.
TEST(JobsProcessTest, WithLoggingOffAFailedBookingReachesTheLogFileAtOnce) {
  ProgramWithPrinter p;
  p.run.WriteIni(p.database.Params().databaseName, "logowanie=0\n");
  const testsupport::RowsHeld held(p.database.Params(), kHoldOrder1001);
  p.Start();
  p.Queue(1001, "T", 0);
  // The log view wraps the line at its width, and the file holds it as the view shows it.
  const std::string line = "  NIEUDANE KSIEGOWANIE zamowienia 1001:";
  ASSERT_TRUE(p.run.WaitForLogFileLine(line, 30s)) << p.run.Stderr();
  const auto lines = p.run.LogFileLines();
  EXPECT_EQ(lines.back(), "ZAPIS - ");
  EXPECT_NE(fakes::ReadBytes(p.run.Dir() / "fisk.log").find("licznik wydruku fiskalnego nie"),
            std::string::npos);
}

// The printer takes the whole receipt and then says nothing, as one switched off while the
// receipt's end was on its way does: the receipt counts as printed, and, with logging off, fisk.log
// and the error box say that someone must check whether it printed.
TEST(JobsProcessTest, AReceiptThePrinterNeverConfirmedIsCountedAndSaidForChecking) {
  ProgramWithPrinter p;
  p.run.WriteIni(p.database.Params().databaseName, "logowanie=0\n");
  p.printer.SetFrameObserver([&printer = p.printer](const simulator::ReceivedFrame& frame) {
    if (frame.body.rfind("trend", 0) == 0) printer.SetBehaviour(simulator::Behaviour::kSilent);
  });
  p.Start();
  p.Queue(1001, "T", 0);
  const std::string line =
      "NIEPOTWIERDZONY PARAGON zamowienia 1001: drukarka na COM1 nie potwierdzila paragonu "
      "(odczyt 5: brak odpowiedzi), zaliczony jako wydrukowany - sprawdz, czy zostal wydrukowany";
  // Five silent status reads of about 10 s each.
  ASSERT_TRUE(p.WaitForLogFileText(line, 120s)) << p.run.Stderr();
  EXPECT_EQ(p.Counter(1001), Value{std::int64_t{1}});
  EXPECT_EQ(p.BodiesLike("trend"), 1u);
  EXPECT_EQ(p.JobRows(), 0u);
  // Without a display the log view's line and the error box both go to standard error.
  EXPECT_TRUE(p.WaitForStderrCount(line, 2)) << p.run.Stderr();
}

// The printer answers that the receipt was not done, and the order is not to be queued again
// (ponowienie 0): nothing is booked and the row is gone, so fisk.log and the error box name the
// order and the printer's answer.
TEST(JobsProcessTest, AReceiptThePrinterReportsNotDoneIsSaidWithItsAnswer) {
  ProgramWithPrinter p;
  p.run.WriteIni(p.database.Params().databaseName, "ponowienie=0\nlogowanie=0\n");
  p.printer.QueueEnqAnswer("\x60");
  p.Start();
  p.Queue(1001, "T", 0);
  const std::string line =
      "NIEWYDRUKOWANY PARAGON zamowienia 1001: drukarka na COM1 zglosila paragon jako niewykonany "
      "(odczyt 1: 60h), zamowienie nie zaliczone i nie dodane ponownie do kolejki - wyslij je "
      "ponownie";
  ASSERT_TRUE(p.WaitForLogFileText(line, 30s)) << p.run.Stderr();
  EXPECT_TRUE(p.WaitForStderrCount(line, 2)) << p.run.Stderr();
  EXPECT_EQ(p.JobRows(), 0u);
  EXPECT_EQ(p.Counter(1001), Value{platform::db::Null{}});
}

// A VAT rate of the order missing in the printer: the receipt is cancelled and the order is gone
// from the queue, so a line names it and the rate in fisk.log, with logging off, before the popup
// waits; so for a receipt started by the poll on the main thread and for one started by a request
// on a connection thread.
TEST(JobsProcessTest, AMissingRateSaysTheOrderInTheLogFileBeforeThePopupWaits) {
  ProgramWithPrinter p;
  p.run.WriteIni(p.database.Params().databaseName, "logowanie=0\n");
  p.printer.SetRates({23, 5, 0, 0, 0, 0, 0});  // no 8 %, the rate of both orders' first line
  p.Start();
  const auto line = [](int orders) {
    return "BRAK STAWKI VAT zamowienia " + std::to_string(orders) +
           ": stawka 8% nie wystepuje w urzadzeniu fiskalnym, paragon anulowany, zamowienie nie "
           "wydrukowane - wyslij je ponownie";
  };
  const std::string popup = "Stawka 8% nie występuje w urządzeniu fiskalnym.";
  p.Queue(1001, "T", 0);
  ASSERT_TRUE(p.WaitForLogFileText(line(1001), 30s)) << p.run.Stderr();
  ASSERT_TRUE(p.WaitForStderrCount(popup, 1)) << p.run.Stderr();
  {
    intaketest::TestClient terminal(ProgramRun::kPort, p.run.ListenAddress());
    terminal.Send("POSNET#1002#1\r\n");
    ASSERT_EQ(terminal.Read(10), "odebrano\r\n") << p.run.Stderr();
  }
  ASSERT_TRUE(p.WaitForLogFileText(line(1002), 30s)) << p.run.Stderr();
  ASSERT_TRUE(p.WaitForStderrCount(popup, 2)) << p.run.Stderr();

  const std::string err = p.run.Stderr();
  const auto firstPopup = err.find(popup);
  EXPECT_LT(err.find(line(1001)), firstPopup) << err;
  EXPECT_LT(firstPopup, err.find(line(1002))) << err;
  EXPECT_LT(err.find(line(1002)), err.find(popup, firstPopup + 1)) << err;
  EXPECT_EQ(p.BodiesLike("prncancel"), 2u);
  EXPECT_EQ(p.BodiesLike("trend"), 0u);
  EXPECT_EQ(p.JobRows(), 0u);
}

// The printer's line goes away mid-receipt while another transaction holds the order's row: the
// lost-port booking cannot be made, so after "NIEUDANE KSIEGOWANIE" the unfinished receipt's line
// says that the order did not go back to the queue and must be sent again.
TEST(JobsProcessTest, AnUnfinishedReceiptWhoseBookingFailsSaysTheOrderMustBeSentAgain) {
  ProgramWithPrinter p;
  p.run.WriteIni(p.database.Params().databaseName, "timeout=300\nlogowanie=0\n");
  std::optional<testsupport::RowsHeld> held(std::in_place, p.database.Params(), kHoldOrder1001);
  p.Start();
  p.Queue(1001, "T", 0);
  ASSERT_TRUE(ProgramRun::WaitFor([&] { return p.BodiesLike("trline") >= 1; }, 30s))
      << p.run.Stderr();
  p.printer.HangUp();
  const std::string line =
      "NIEDOKONCZONY PARAGON zamowienia 1001: blad zapisu do portu COM1, paragon nie zaliczony "
      "jako wydrukowany, zamowienie nie wrocilo do kolejki - wyslij je ponownie";
  ASSERT_TRUE(p.WaitForLogFileText(line, 60s)) << p.run.Stderr();
  const std::string text = p.LogFileText();
  EXPECT_LT(text.find("NIEUDANE KSIEGOWANIE zamowienia 1001: utrata portu nie zapisana"),
            text.find(line))
      << text;
  EXPECT_EQ(text.find("wraca do kolejki"), std::string::npos) << text;
  held.reset();
  EXPECT_EQ(p.JobRows(), 0u);
  EXPECT_EQ(p.Counter(1001), Value{platform::db::Null{}});
}

}  // namespace
