// The fiscal receipt job around its composition, with the real database, serial layer and clock,
// and the simulated printer answering ENQ as scripted. The composition and the rate reads are
// stand-ins that send nothing, so the statements of the job itself are what the database sees.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/text/cp1250.h"
#include "tests/integration/jobs/jobs_fixture.h"

namespace {

using platform::db::Null;
using platform::db::Value;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

const Strings kReceiptLog = {"**Proba podlaczenia portu:1", "**Udane podlaczenie portu:1", "begin",
                             "end", "ZAPIS - "};

struct ReceiptOnServer : jobstest::JobsOnServer {
  using JobsOnServer::JobsOnServer;
  void AddOrder(std::int32_t orders, Value counter) {
    database.Execute("insert into orders (orders_id, orders_print_fiscal) values (:o, :c)",
                     {{"o", std::int64_t{orders}}, {"c", std::move(counter)}});
  }
  Value Counter(std::int32_t orders) const {
    return database
        .Query("select orders_print_fiscal from orders where orders_id = :o",
               {"orders_print_fiscal"}, {{"o", std::int64_t{orders}}})
        .at(0)
        .at("ORDERS_PRINT_FISCAL");
  }
  // "orders terminal kind model port kolejka POS_ID" of every job row, in insertion order.
  Strings JobRows() const {
    Strings rows;
    const Strings columns = {"orders_id", "terminal_id", "poprawny", "fiskalna",
                             "port",      "kolejka",     "POS_ID"};
    for (const auto& row : database.Query("select * from paragony", columns)) {
      std::string text;
      for (const auto& column : columns) {
        const Value& value = row.at(platform::UpperAscii(column));
        if (!text.empty()) text += ' ';
        if (const auto* number = std::get_if<std::int64_t>(&value)) {
          text += std::to_string(*number);
        } else if (const auto* chars = std::get_if<std::string>(&value)) {
          text += *chars;
        } else {
          text += "null";
        }
      }
      rows.push_back(text);
    }
    return rows;
  }
  // Makes every insert (delete) on the job table fail, by a trigger.
  void Refuse(const std::string& statement) {
    database.Execute("create exception paragony_refused 'job table refuses the change'");
    database.Execute("create trigger paragony_refuse for paragony before " + statement +
                     " as begin exception paragony_refused; end");
  }
  // Removes the printer's port once it has seen `requests` status requests, so that the next
  // reopening fails.
  void LoseThePortAfter(std::size_t requests) {
    remover = std::thread([this, requests] {
      if (printer.WaitForStatusRequests(requests, 30s)) std::filesystem::remove(printer.LinkPath());
    });
  }
  // The receipt of the order, started as a terminal's request starts it: its row stored first.
  void Receipt(std::int32_t orders, std::int32_t terminal, const std::string& model) {
    Insert(orders, 2, "T", model, 1, 0);
    jobs.WydrukFiskalny(orders, 1, terminal, 0, model);
    if (remover.joinable()) remover.join();
  }

  std::thread remover;
};

TEST(FiscalReceiptOnServerTest, APortThatWillNotOpenMovesEveryRowOfTheOrderBack) {
  const struct { std::int32_t queue, raised; } cases[] = {{0, 1}, {3, 4}, {4, 4}, {9, 9}, {-2, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queue);
    ReceiptOnServer f;
    f.Insert(5, 2, "T", "POSNET", 9, c.queue);
    f.Insert(5, 3, "N", "POSNET", 9, 7);
    f.Insert(6, 2, "T", "POSNET", 9, 0);
    f.jobs.WydrukFiskalny(5, 9, 1, c.queue, "POSNET");
    const std::string k = std::to_string(c.raised);
    EXPECT_THAT(f.JobRows(), ElementsAre("5 2 T POSNET 9 " + k + " null",
                                         "5 3 N POSNET 9 " + k + " null", "6 2 T POSNET 9 0 null"));
    EXPECT_EQ(f.LogFileLines(), (Strings{"**Proba podlaczenia portu:9", "**Blad otwarcia portu:9",
                                         "end", "ZAPIS - "}));
    EXPECT_THAT(f.printer.StatusRequests(), IsEmpty());
    EXPECT_EQ(f.state.counters.PrintBusy.load(), 0);
  }
}

TEST(FiscalReceiptOnServerTest, ThePrintRemovesEveryRowOfTheOrderAndRaisesItsCounter) {
  ReceiptOnServer f;
  const struct {
    std::int32_t orders;
    Value before, after;
  } cases[] = {{11, Null{}, std::int64_t{1}},
               {12, std::int64_t{3}, std::int64_t{4}},
               {13, std::int64_t{-100}, std::int64_t{-99}}};
  for (const auto& c : cases) f.AddOrder(c.orders, c.before);
  f.Insert(11, 2, "T", "POSNET", 1, 0);
  f.Insert(11, 5, "N", "EMAR", 2, 3);
  f.Insert(11, 1, "Z", "POSNET", 1, 1);
  f.Insert(14, 2, "T", "POSNET", 1, 0);
  for (const auto& c : cases) f.Receipt(c.orders, 1, "POSNET");
  for (const auto& c : cases) EXPECT_EQ(f.Counter(c.orders), c.after) << c.orders;
  // A report row that carries the order's id is its report's, not the receipt's.
  EXPECT_THAT(f.JobRows(), ElementsAre("11 1 Z POSNET 1 1 null", "14 2 T POSNET 1 0 null"));
  EXPECT_EQ(f.printer.StatusRequests(), "\x10\x05\x10\x05\x10\x05");
  Strings log;
  for (int i = 0; i < 3; ++i) log.insert(log.end(), kReceiptLog.begin(), kReceiptLog.end());
  EXPECT_EQ(f.LogFileLines(), log);
}

// The ENQ answers and what the order's counter and job rows show afterwards; the order's counter
// starts at 5 (or as given), and its own row is removed by the print. A receipt counted without a
// valid answer, or an order neither counted nor queued again, is said in the log file at once and
// in the error box.
struct ConfirmationCase {
  const char* name;
  Strings answers;
  std::size_t loseThePortAfter;  // status requests; 0: never
  bool retry;
  Value before, after;
  bool requeued;
  std::string said = "";  // the start of the line; empty: nothing is said
};

// Test output names a case by its name, not by its bytes.
void PrintTo(const ConfirmationCase& c, std::ostream* os) {
  *os << c.name;
}

class ConfirmationOnServerTest : public ::testing::TestWithParam<ConfirmationCase> {};

TEST_P(ConfirmationOnServerTest, TheAnswerIsBookedInTheDatabase) {
  const ConfirmationCase& c = GetParam();
  ReceiptOnServer f;
  f.state.settings.RetryPrint = c.retry;
  f.AddOrder(21, c.before);
  for (const auto& answer : c.answers) f.printer.QueueEnqAnswer(answer);
  if (c.loseThePortAfter) f.LoseThePortAfter(c.loseThePortAfter);
  f.Receipt(21, 1, "posnet");
  EXPECT_EQ(f.Counter(21), c.after);
  EXPECT_EQ(f.JobRows(), c.requeued ? Strings{"21 2 T posnet 1 0 1"} : Strings{});
  EXPECT_FALSE(f.link.IsOpen());
  if (c.said.empty()) {
    EXPECT_EQ(f.LogFileLines(), kReceiptLog);
    EXPECT_THAT(f.boxes.Errors(), IsEmpty());
    return;
  }
  EXPECT_THAT(f.LogFileLines(),
              ElementsAre("**Proba podlaczenia portu:1", "**Udane podlaczenie portu:1", "begin",
                          ::testing::StartsWith(c.said), "ZAPIS - ", "end", "ZAPIS - "));
  EXPECT_THAT(f.boxes.Errors(), ElementsAre(::testing::StartsWith(c.said)));
}

const std::string kUnconfirmed =
    "NIEPOTWIERDZONY PARAGON zamowienia 21: drukarka na COM1 nie potwierdzila paragonu (odczyt ";
const std::string kNotDone =
    "NIEWYDRUKOWANY PARAGON zamowienia 21: drukarka na COM1 zglosila paragon jako niewykonany "
    "(odczyt ";

const Value k5 = std::int64_t{5};
INSTANTIATE_TEST_SUITE_P(
    Answers, ConfirmationOnServerTest,
    ::testing::Values(
        ConfirmationCase{"notPrintedWithRetry", {"\x60"}, 0, true, k5, k5, true},
        ConfirmationCase{"notPrintedWithoutRetry",
                         {"\x60"},
                         0,
                         false,
                         k5,
                         k5,
                         false,
                         kNotDone + "1: 60h), zamowienie nie zaliczone i nie dodane ponownie"},
        ConfirmationCase{"silentFiveTimes",
                         {"\xFF", "\xFF", "\xFF", "\xFF", "\xFF"},
                         0,
                         true,
                         k5,
                         std::int64_t{6},
                         false,
                         kUnconfirmed + "5: brak odpowiedzi), zaliczony jako wydrukowany"},
        ConfirmationCase{"portLostFromNull",
                         {"\x70", "\x70", "\x70"},
                         4,
                         false,
                         Null{},
                         std::int64_t{-100},
                         true},
        ConfirmationCase{"portLostFromZero",
                         {"\x70", "\x70", "\x70"},
                         4,
                         true,
                         std::int64_t{0},
                         std::int64_t{-100},
                         true},
        ConfirmationCase{
            "portLostFromFive", {"\x70", "\x70", "\x70"}, 4, false, k5, std::int64_t{6}, true},
        ConfirmationCase{
            "silentThenPortLost",
            {"\xFF", "\xFF", "\xFF"},
            4,
            true,
            k5,
            std::int64_t{6},
            false,
            kUnconfirmed + "3: brak odpowiedzi, port nie dal sie ponownie otworzyc), zaliczony"},
        ConfirmationCase{"notPrintedAtRead5",
                         {"\x70", "\x70", "\x70", "\x70", "\x64"},
                         0,
                         true,
                         k5,
                         k5,
                         false,
                         kNotDone + "5: 64h), zamowienie nie zaliczone i nie dodane ponownie"},
        ConfirmationCase{"printedAtRead5",
                         {"\x70", "\x70", "\x70", "\x70", "\x65"},
                         0,
                         false,
                         k5,
                         std::int64_t{6},
                         false},
        ConfirmationCase{
            "notPrintedAtRead4", {"\x70", "\x70", "\x70", "\x64"}, 0, true, k5, k5, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FiscalReceiptOnServerTest, AFailingRequeueKeepsNeitherChange) {
  ReceiptOnServer f;
  f.AddOrder(31, std::int64_t{0});
  f.Insert(31, 2, "T", "POSNET", 1, 0);
  f.Refuse("insert");
  for (const char* answer : {"\x70", "\x70", "\x70"}) f.printer.QueueEnqAnswer(answer);
  f.LoseThePortAfter(4);
  f.jobs.WydrukFiskalny(31, 1, 1, 0, "POSNET");
  f.remover.join();
  EXPECT_EQ(f.Counter(31), Value{std::int64_t{0}});
  EXPECT_THAT(f.JobRows(), IsEmpty());
  // The database's message runs over several lines, each a line of the log file.
  const Strings log = f.LogFileLines();
  ASSERT_GT(log.size(), kReceiptLog.size() + 1);
  EXPECT_EQ(Strings(log.begin(), log.begin() + 3),
            Strings(kReceiptLog.begin(), kReceiptLog.begin() + 3));
  EXPECT_THAT(log[3], ::testing::StartsWith("  NIEUDANE KSIEGOWANIE zamowienia 31: utrata portu "
                                            "nie zapisana, zamowienie nie dodane ponownie do "
                                            "kolejki: "));
  EXPECT_THAT(log, ::testing::Contains("job table refuses the change"));
  EXPECT_EQ(Strings(log.end() - 2, log.end()), Strings(kReceiptLog.end() - 2, kReceiptLog.end()));
  EXPECT_EQ(f.state.counters.PrintBusy.load(), 0);
}

TEST(FiscalReceiptOnServerTest, RowsThatCannotBeRemovedWaitUnprintedAndAreShownOnce) {
  ReceiptOnServer f;
  f.Refuse("delete");
  f.AddOrder(61, std::int64_t{2});
  f.Insert(61, 2, "T", "POSNET", 1, 0);
  f.poll.TdrukTimer();
  f.poll.TdrukTimer();  // it waits beside the queue now: not tried again at once
  EXPECT_EQ(f.Counter(61), Value{std::int64_t{2}});
  EXPECT_THAT(f.JobRows(), ElementsAre("61 2 T POSNET 1 0 null"));
  EXPECT_EQ(f.printer.StatusRequests(), "\x10");  // no ENQ: nothing was printed
  EXPECT_THAT(f.FrameBodies(), IsEmpty());
  EXPECT_EQ(f.LogFileLines(),
            (Strings{"**Proba podlaczenia portu:1", "**Udane podlaczenie portu:1", "begin",
                     "  NIEUDANE USTAWIENIE/USUWANIE", "end", "ZAPIS - "}));
  ASSERT_EQ(f.boxes.Errors().size(), 1u);
  EXPECT_THAT(f.boxes.Errors()[0], ::testing::HasSubstr("job table refuses the change"));
}

TEST(FiscalReceiptOnServerTest, ElzabIsNotAskedAndNothingIsBooked) {
  for (const char* model : {"ELZAB", "elzab1"}) {
    SCOPED_TRACE(model);
    ReceiptOnServer f;
    f.AddOrder(41, std::int64_t{3});
    f.Insert(41, 2, "T", model, 1, 0);
    f.Receipt(41, 2, model);
    EXPECT_EQ(f.Counter(41), Value{std::int64_t{3}});
    EXPECT_THAT(f.JobRows(), IsEmpty());
    EXPECT_EQ(f.printer.StatusRequests(), std::string(model) == "ELZAB" ? "" : "\x10");
  }
}

TEST(FiscalReceiptOnServerTest, Posnet3CountsAsPrintedWithoutAsking) {
  ReceiptOnServer f;
  f.AddOrder(51, Null{});
  f.printer.SetBehaviour(simulator::Behaviour::kSilent);
  f.Receipt(51, 1, "POSNET3");
  EXPECT_EQ(f.Counter(51), Value{std::int64_t{1}});
  EXPECT_THAT(f.printer.StatusRequests(), IsEmpty());
}

// The whole receipt: order 1001 of the sample database composed for real and sent to the
// simulated printer, whose ENQ answer decides the bookkeeping.
struct SampleReceiptOnServer : ReceiptOnServer {
  SampleReceiptOnServer() : ReceiptOnServer(testsupport::TestDatabase::Contents::kSampleData, {}) {}
  Strings Bodies() const {
    Strings bodies;
    for (const auto& frame : printer.Frames()) bodies.push_back(frame.body);
    return bodies;
  }
};

TEST(SampleReceiptOnServerTest, ThePollPrintsOrder1001AndRaisesItsCounter) {
  SampleReceiptOnServer f;
  f.Insert(1001, 2, "T", "POSNET", 1, 0);
  f.poll.TdrukTimer();
  const Strings bodies = f.Bodies();
  ASSERT_EQ(bodies.size(), 9u);  // the rate query, the start, five lines, payment and end
  EXPECT_EQ(bodies.front(), "vatget\t");
  EXPECT_EQ(bodies.back(), "trend\tto10950\tfp10950\t");
  EXPECT_EQ(f.printer.StatusRequests(), "\x10\x05");
  EXPECT_EQ(f.Counter(1001), Value{std::int64_t{1}});
  EXPECT_THAT(f.JobRows(), IsEmpty());
  const Strings log = f.LogFileLines();
  ASSERT_EQ(log.size(), 16u);
  EXPECT_THAT(Strings(log.begin(), log.begin() + 4),
              ElementsAre("**Proba podlaczenia portu:1", "**Udane podlaczenie portu:1", "begin",
                          "-tr start"));
  EXPECT_THAT(Strings(log.end() - 2, log.end()), ElementsAre("end", "ZAPIS - "));
  EXPECT_THAT(f.boxes.Errors(), IsEmpty());
}

TEST(SampleReceiptOnServerTest, AReceiptTheTcpRequestStartedIsQueuedAgainWhenNotDone) {
  SampleReceiptOnServer f;
  f.state.settings.RetryPrint = true;
  f.printer.QueueEnqAnswer("\x60");
  f.Receipt(1002, 1, "posnet");
  EXPECT_EQ(f.Bodies().back(), "trend\tto4860\tfp4860\t");
  EXPECT_EQ(f.Counter(1002), Value{Null{}});
  EXPECT_THAT(f.JobRows(), ElementsAre("1002 2 T posnet 1 0 1"));
}

TEST(SampleReceiptOnServerTest, ARateMissingInThePrinterEndsWithoutEndOrBookkeeping) {
  SampleReceiptOnServer f;
  f.printer.SetRates({23, 8, 0, 0, 0, 0, 0});
  f.Insert(1001, 2, "T", "POSNET", 1, 0);
  f.poll.TdrukTimer();
  // Nothing is read from the printer after the cancel, so its frame may still be on its way.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (f.Bodies().back() != "prncancel\t" && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(f.Bodies().back(), "prncancel\t");
  EXPECT_THAT(f.popup.shown, ElementsAre("Stawka 5% nie wyst\xEApuje w urz\xB9"
                                         "dzeniu fiskalnym."));
  EXPECT_EQ(f.printer.StatusRequests(), "\x10");  // no ENQ
  EXPECT_EQ(f.Counter(1001), Value{Null{}});
  EXPECT_THAT(f.JobRows(), IsEmpty());
  // The order is gone from the queue: its line is saved at once, with the lines before it, and no
  // "end" follows.
  const Strings log = f.LogFileLines();
  ASSERT_GE(log.size(), 5u);
  EXPECT_THAT(Strings(log.begin(), log.begin() + 3),
              ElementsAre("**Proba podlaczenia portu:1", "**Udane podlaczenie portu:1", "begin"));
  EXPECT_THAT(Strings(log.end() - 2, log.end()),
              ElementsAre("BRAK STAWKI VAT zamowienia 1001: stawka 5% nie wystepuje w urzadzeniu "
                          "fiskalnym, paragon anulowany, zamowienie nie wydrukowane - wyslij je "
                          "ponownie",
                          "ZAPIS - "));
  EXPECT_EQ(std::count(log.begin(), log.end(), "end"), 0);
  EXPECT_THAT(f.view.ShownLines(), IsEmpty());
  EXPECT_EQ(f.state.counters.PrintBusy.load(), 0);
  EXPECT_FALSE(f.link.IsOpen());
}

// A rate the printer gives that no int holds is an unreadable rate answer, not a conversion
// message: the job ends by its error exit before the receipt starts.
TEST(SampleReceiptOnServerTest, ARateTooLargeForAnIntIsAnUnreadableRateAnswer) {
  SampleReceiptOnServer f;
  f.printer.SetRates({23, 8, 1e10, 0, 0, 0, 0});
  f.Insert(1001, 2, "T", "POSNET", 1, 0);
  f.poll.TdrukTimer();
  EXPECT_THAT(f.boxes.Errors(), ElementsAre("Drukarka nie poda\xB3"
                                            "a stawek VAT."));
  EXPECT_THAT(f.Bodies(), ElementsAre("vatget\t"));
  EXPECT_EQ(f.state.counters.PrintBusy.load(), 0);
}

}  // namespace
