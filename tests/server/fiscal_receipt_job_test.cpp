#include "server/fiscal_receipt_job.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "server/enq_confirmation.h"
#include "tests/fakes/fake_error_popup.h"
#include "tests/server/print_job_fixture.h"

namespace server {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;
using Param = std::pair<std::string, platform::db::Value>;
constexpr int kSilent = testing::TracingPort::kSilent;

// The job on the traced fakes, with fake rate reads and composition that note themselves.
struct FiscalFixture : testing::PrintJobFixture {
  FiscalFixture() {
    settings.TerminalId = "7";
    parts.readDatabaseVatRates = [this](platform::db::DataSet&) {
      trace.Note("vat rates");
      VatRates vat;
      vat.VatPercent[1] = 23;
      return vat;
    };
    parts.readPrinterRateTable = [this](printer::PrinterLink&) {
      trace.Note("rate table");
      return PrinterRates{23, 8, 5, 0, 0, 0, 0};
    };
    parts.readReceipt = [this](PrintJobContext&, std::int32_t orders, const Settings&,
                               const VatRates& vat) {
      trace.Note("read order");
      readOrder = orders;
      readVat = vat.VatPercent[1];
      if (badOrder) throw ReceiptDataError("Order 8 not found");
      return ReceiptPlan{};
    };
    parts.sendReceipt = [this](PrintJobContext& job, const ReceiptPlan&,
                               const ReceiptInputs& inputs) {
      trace.Note("compose");
      if (stopWhileComposing) clock.Interrupt();
      composedWithRates = inputs.printerRates.has_value();
      composedOrder = inputs.OrdersId;
      popupGiven = &inputs.popup == &popup;
      if (failAfterStart) {
        job.SetReceiptOpen(true);
        throw std::runtime_error("the log cannot be reached");
      }
      return composition;
    };
  }

  // The trace, with the job's own statements named shortly.
  Strings Run(std::int32_t orders, std::int32_t port, std::int32_t terminal, std::int32_t queue,
              const std::string& model) {
    WydrukFiskalny(frame, {settings, popup, boxes, parts}, orders, port, terminal, queue, model);
    Strings entries;
    for (const std::string& entry : trace.Entries()) entries.push_back(Short(entry));
    return entries;
  }
  // Only the statements of the bookkeeping, shortly named.
  Strings Booked() {
    Strings booked;
    for (const std::string& entry : trace.Entries()) {
      const std::string name = Short(entry);
      if (name == "raise counter" || name == "mark port lost" || name == "requeue" ||
          name == "commit" || name == "rollback") {
        booked.push_back(name);
      }
    }
    if (!booked.empty() && booked.front() == "commit") booked.erase(booked.begin());  // deletion
    return booked;
  }
  static std::string Short(const std::string& entry) {
    const auto starts = [&entry](const char* prefix) { return entry.rfind(prefix, 0) == 0; };
    if (starts("exec update orders set orders_print_fiscal = coalesce")) return "raise counter";
    if (starts("exec update orders set orders_print_fiscal = case")) return "mark port lost";
    if (starts("exec insert into paragony")) return "requeue";
    if (starts("exec update paragony set kolejka")) return "queue order";
    return entry;
  }
  // The lines about the order that someone must check or finish by hand, in order.
  Strings Said() {
    Strings said;
    for (const std::string& entry : trace.Entries()) {
      if (entry.find(" zamowienia ") != std::string::npos) said.push_back(entry.substr(4));
    }
    return said;
  }
  const fakes::Statement& StatementWith(const std::string& fragment) const {
    for (const auto& statement : database.Statements()) {
      if (statement.sql.find(fragment) != std::string::npos) return statement;
    }
    throw std::logic_error("no statement with " + fragment);
  }

  Settings settings;
  fakes::FakeErrorPopup popup;
  ReceiptParts parts;
  ReceiptEnd composition = ReceiptEnd::kComposed;
  bool badOrder = false;
  bool failAfterStart = false;
  bool stopWhileComposing = false;  // a stop that ends the running job comes during the receipt
  bool composedWithRates = false;
  std::int32_t readOrder = 0;
  std::int32_t composedOrder = 0;
  int readVat = 0;
  bool popupGiven = false;
};

TEST(FiscalReceiptJobTest, AWorkingPrinterPrintsConfirmsAndRaisesTheCounter) {
  FiscalFixture f;
  EXPECT_THAT(
      f.Run(1234, 3, 1, 0, "POSNET"),
      ElementsAre("guard taken", "vat rates", "read order", "log **Proba podlaczenia portu:3",
                  "open", "log **Udane podlaczenie portu:3", "DLE", "log begin", "rate table",
                  "delete rows", "commit", "compose", "ENQ", "raise counter", "commit", "close",
                  "sleep 200", "guard released", "log end", "save"));
  // The order's report rows are left to their own jobs.
  EXPECT_EQ(f.database.Statements().at(0).sql,
            "delete from paragony where orders_id = :orders_id and (poprawny is null or poprawny "
            "not in (\"Z\", \"O\"))");
  EXPECT_THAT(f.database.Statements().at(0).params,
              ElementsAre(Param{"orders_id", std::int64_t{1234}}));
  EXPECT_THAT(f.StatementWith("orders_print_fiscal").params,
              ElementsAre(Param{"orders_id", std::int64_t{1234}}));
  EXPECT_EQ(f.readOrder, 1234);
  EXPECT_EQ(f.composedOrder, 1234);
  EXPECT_EQ(f.readVat, 23);
  EXPECT_TRUE(f.popupGiven);
  EXPECT_EQ(f.PrintBusy.load(), 0);
}

TEST(FiscalReceiptJobTest, APortThatWillNotOpenMovesTheOrderBackInTheQueue) {
  const struct { std::int32_t queue, raised; } cases[] = {{0, 1}, {3, 4}, {4, 4}, {9, 9}, {-2, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queue);
    FiscalFixture f;
    f.port.opens = {false};
    EXPECT_THAT(
        f.Run(55, 4, 1, c.queue, "POSNET"),
        ElementsAre("guard taken", "vat rates", "read order", "log **Proba podlaczenia portu:4",
                    "open failed", "log **Blad otwarcia portu:4", "sleep 200", "queue order",
                    "commit", "guard released", "log end", "save"));
    EXPECT_THAT(f.database.Statements().at(0).params,
                ElementsAre(Param{"kolejka", std::int64_t{c.raised}},
                            Param{"orders_id", std::int64_t{55}}));
  }
}

TEST(FiscalReceiptJobTest, AFailingQueueOrderUpdateEndsTheJobByItsError) {
  FiscalFixture f;
  f.port.opens = {false};
  f.database.FailSql("update paragony", "lock conflict on no wait transaction");
  EXPECT_THROW(f.Run(55, 4, 1, 0, "POSNET"), platform::db::DbError);
  EXPECT_THAT(
      f.trace.Entries(),
      ElementsAre("guard taken", "vat rates", "read order", "log **Proba podlaczenia portu:4",
                  "open failed", "log **Blad otwarcia portu:4", "sleep 200",
                  ::testing::StartsWith("exec update paragony"), "rollback", "guard released"));
}

TEST(FiscalReceiptJobTest, AFailingVatRateReadEndsTheJobBeforeThePortOpens) {
  FiscalFixture f;
  f.parts.readDatabaseVatRates = [](platform::db::DataSet&) -> VatRates {
    throw platform::db::DbError("Table unknown D_VAT", fakes::kFakeServerErrorCode);
  };
  EXPECT_THROW(f.Run(55, 1, 1, 0, "POSNET"), platform::db::DbError);
  EXPECT_THAT(f.trace.Entries(), IsEmpty());  // no line, no port, no statement
  EXPECT_EQ(f.PrintBusy.load(), 0);
}

// Everything the receipt needs is read before anything touches the printer or the job rows: an
// order that cannot make a receipt keeps its rows and sends nothing.
TEST(FiscalReceiptJobTest, BadOrderDataEndsTheJobBeforeThePortAndKeepsTheRows) {
  FiscalFixture f;
  f.badOrder = true;
  EXPECT_THROW(f.Run(8, 1, 1, 0, "POSNET"), ReceiptDataError);
  EXPECT_THAT(f.trace.Entries(),
              ElementsAre("guard taken", "vat rates", "read order", "guard released"));
  EXPECT_THAT(f.database.Statements(), IsEmpty());
  EXPECT_EQ(f.PrintBusy.load(), 0);
}

// A receipt left open in the printer would spoil the next one.
TEST(FiscalReceiptJobTest, AnErrorAfterTheReceiptStartCancelsItBeforeThePortCloses) {
  FiscalFixture f;
  f.failAfterStart = true;
  EXPECT_THROW(f.Run(8, 1, 1, 0, "POSNET"), std::runtime_error);
  const Strings trace = f.trace.Entries();
  ASSERT_GE(trace.size(), 4u);
  EXPECT_THAT(Strings(trace.end() - 4, trace.end()),
              ElementsAre("compose", "frame prncancel\t", "close", "guard released"));
}

// Which printers are asked what, by the upper-cased model text.
TEST(FiscalReceiptJobTest, EachModelTakesItsOwnChecksAndConfirmation) {
  const struct {
    const char* model;
    bool dle, rateTable, enq;
    Strings booked;
    bool elzabPause;
  } cases[] = {
      {"POSNET", true, true, true, {"raise counter", "commit"}, false},
      {"emar2", true, true, true, {"raise counter", "commit"}, false},
      {"KORVAL", true, false, true, {"raise counter", "commit"}, false},
      {"someprinter", true, true, true, {"raise counter", "commit"}, false},
      {"ELZAB", false, false, false, {}, true},
      {"Elzab1", true, true, false, {}, true},
      {"posnet3", false, false, false, {"raise counter", "commit"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    FiscalFixture f;
    const Strings trace = f.Run(8, 1, 1, 0, c.model);
    const auto has = [&trace](const char* entry) {
      return std::find(trace.begin(), trace.end(), entry) != trace.end();
    };
    EXPECT_EQ(has("DLE"), c.dle);
    EXPECT_EQ(has("rate table"), c.rateTable);
    EXPECT_EQ(f.composedWithRates, c.rateTable);
    EXPECT_EQ(has("ENQ"), c.enq);
    EXPECT_EQ(has("sleep 1500"), c.elzabPause);
    EXPECT_EQ(f.Booked(), c.booked);
    EXPECT_EQ(trace.back(), "save");
  }
}

// The ENQ answers in order (kSilent: no answer, which reads as 255), the reopenings that fail,
// RetryPrint, what is read and booked, and what the operator is told: a receipt counted without a
// valid answer, or an order neither counted nor queued again, is said with the order and the
// printer's last answer (empty: nothing is said). A stop that ends the running job may come during
// the reads: they end, and only those the printer was heard out at are named.
struct EnqCase {
  const char* name;
  std::vector<int> answers;
  std::vector<bool> opens;  // the first is the job's own opening
  bool retry;
  int enqRequests;
  int reopenings;
  Strings booked;
  std::string said;  // the start of the line, up to the printer's answer
  // The stop comes while this read waits for its answer (its ENQ is out), or with stopOnceAnswered
  // right after its answer was read; 0: no stop.
  int stopAtRead = 0;
  bool stopOnceAnswered = false;
};

// Test output names a case by its name, not by its bytes.
void PrintTo(const EnqCase& c, std::ostream* os) {
  *os << c.name;
}

class EnqConfirmationTest : public ::testing::TestWithParam<EnqCase> {};

TEST_P(EnqConfirmationTest, TheAnswerDecidesTheBookkeeping) {
  const EnqCase& c = GetParam();
  FiscalFixture f;
  f.settings.RetryPrint = c.retry;
  f.port.enqAnswers.assign(c.answers.begin(), c.answers.end());
  f.port.opens.assign(c.opens.begin(), c.opens.end());
  int enqRequests = 0;
  f.port.fake.on_write = [&](const std::string& bytes) {
    if (bytes != "\x05") return;
    if (++enqRequests == c.stopAtRead && !c.stopOnceAnswered) f.clock.Interrupt();
  };
  f.port.afterRead = [&] {
    if (c.stopOnceAnswered && enqRequests == c.stopAtRead) f.clock.Interrupt();
  };
  const Strings trace = f.Run(8, 1, 1, 0, "POSNET");
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "ENQ"), c.enqRequests);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "sleep 500"), c.reopenings);
  EXPECT_EQ(f.Booked(), c.booked);
  EXPECT_EQ(trace.back(), "save");
  EXPECT_FALSE(f.link.IsOpen());
  EXPECT_EQ(f.PrintBusy.load(), 0);
  const Strings said = f.Said();
  if (c.said.empty()) {
    EXPECT_THAT(said, IsEmpty());
    EXPECT_THAT(f.boxes.Errors(), IsEmpty());
    return;
  }
  // After the booking, saved to the log file at once, and in the error box.
  ASSERT_THAT(said, ElementsAre(::testing::StartsWith(c.said)));
  const auto line = std::find(trace.begin(), trace.end(), "log " + said[0]);
  EXPECT_NE(std::search(trace.begin(), line, c.booked.begin(), c.booked.end()), line);
  EXPECT_EQ(*std::next(line), "save");
  EXPECT_THAT(f.boxes.Errors(), ElementsAre(said[0]));
}

const Strings kCounter{"raise counter", "commit"};
const Strings kRequeue{"requeue", "commit"};
const Strings kPortLost{"mark port lost", "requeue", "commit"};
const std::string kUnconfirmed =
    "NIEPOTWIERDZONY PARAGON zamowienia 8: drukarka na COM1 nie potwierdzila paragonu (odczyt ";
const std::string kNotDone =
    "NIEWYDRUKOWANY PARAGON zamowienia 8: drukarka na COM1 zglosila paragon jako niewykonany "
    "(odczyt ";
const std::string kCountedUnconfirmed = "), zaliczony jako wydrukowany - sprawdz, czy zostal";
const std::string kNeitherCountedNorQueued =
    "), zamowienie nie zaliczone i nie dodane ponownie do kolejki - ";
const std::string kStoppedUnconfirmed =
    "NIEPOTWIERDZONY PARAGON zamowienia 8: program zatrzymany przed potwierdzeniem paragonu przez "
    "drukarke na COM1";

INSTANTIATE_TEST_SUITE_P(
    Answers, EnqConfirmationTest,
    ::testing::Values(
        EnqCase{"printedAtRead1", {0x61}, {}, false, 1, 0, kCounter, ""},
        EnqCase{"notPrintedWithRetry", {0x60}, {}, true, 1, 0, kRequeue, ""},
        EnqCase{"notPrintedWithoutRetry",
                {0x60},
                {},
                false,
                1,
                0,
                {},
                kNotDone + "1: 60h" + kNeitherCountedNorQueued + "wyslij je ponownie"},
        EnqCase{"silentFiveTimes",
                {kSilent, kSilent, kSilent, kSilent, kSilent},
                {},
                true,
                5,
                2,
                kCounter,
                kUnconfirmed + "5: brak odpowiedzi" + kCountedUnconfirmed},
        EnqCase{"invalidBitSetFiveTimes",
                {0x71, 0x71, 0x71, 0x71, 0x71},
                {},
                false,
                5,
                2,
                kCounter,
                kUnconfirmed + "5: 71h, niepoprawna odpowiedz" + kCountedUnconfirmed},
        EnqCase{
            "invalidThenPortLost", {0x70, 0x70, 0x70}, {true, false}, false, 3, 1, kPortLost, ""},
        EnqCase{"invalidThenPortLostWithRetry",
                {0x70, 0x70, 0x70},
                {true, false},
                true,
                3,
                1,
                kPortLost,
                ""},
        EnqCase{"silentThenPortLost",
                {0xFF, 0xFF, 0xFF},
                {true, false},
                true,
                3,
                1,
                kCounter,
                kUnconfirmed + "3: brak odpowiedzi, port nie dal sie ponownie otworzyc" +
                    kCountedUnconfirmed},
        EnqCase{"portLostAtTheLastReopening",
                {0x70, 0x70, 0x70, 0x70},
                {true, true, false},
                true,
                4,
                2,
                kPortLost,
                ""},
        EnqCase{"notPrintedAtRead5NeverRequeues",
                {0x70, 0x70, 0x70, 0x70, 0x64},
                {},
                true,
                5,
                2,
                {},
                kNotDone + "5: 64h" + kNeitherCountedNorQueued},
        EnqCase{"printedAtRead5", {0x70, 0x70, 0x70, 0x70, 0x65}, {}, false, 5, 2, kCounter, ""},
        EnqCase{
            "notPrintedAtRead4Requeues", {0x70, 0x70, 0x70, 0x64}, {}, true, 4, 1, kRequeue, ""},
        EnqCase{"validAtRead2EndsTheLoop", {0x5F, 0x6F}, {}, false, 2, 0, kCounter, ""},
        EnqCase{"invalidFiveTimesBitClear",
                {0x70, 0x70, 0x70, 0x70, 0x70},
                {},
                true,
                5,
                2,
                {},
                kUnconfirmed + "5: 70h, niepoprawna odpowiedz" + kNeitherCountedNorQueued +
                    "sprawdz, czy paragon zostal wydrukowany, a jesli nie, wyslij zamowienie "
                    "ponownie"},
        // Booked as a silent printer's: counted, whatever the answers read or unread say.
        EnqCase{
            "stopWhileRead2Waits",
            {0x70, 0x61},
            {},
            false,
            2,
            0,
            kCounter,
            kStoppedUnconfirmed + " (odczyt 1: 70h, niepoprawna odpowiedz" + kCountedUnconfirmed,
            2},
        EnqCase{
            "stopOnceRead3WasAnsweredNeitherClosesNorReopens",
            {0x70, 0x70, 0x72},
            {},
            true,
            3,
            0,
            kCounter,
            kStoppedUnconfirmed + " (odczyt 3: 72h, niepoprawna odpowiedz" + kCountedUnconfirmed,
            3,
            true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FiscalReceiptJobTest, TheRequeuedRowCarriesTheJobAsPassed) {
  FiscalFixture f;
  f.settings.RetryPrint = true;
  f.port.enqAnswers = {0x60};
  f.Run(77, 5, 3, 2, "posnet");
  EXPECT_EQ(f.StatementWith("insert").sql,
            "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port, POS_ID) "
            "values (:orders_id, :terminal_id, \"T\", :fiskalna, :port, :pos_id)");
  EXPECT_THAT(
      f.StatementWith("insert").params,
      ElementsAre(Param{"orders_id", std::int64_t{77}}, Param{"terminal_id", std::int64_t{7}},
                  Param{"fiskalna", std::string("posnet")}, Param{"port", std::int64_t{5}},
                  Param{"pos_id", std::int64_t{3}}));
}

// The receipt is printed by then: the job goes on, and the operator is told what to book by hand,
// with logging on or off.
TEST(FiscalReceiptJobTest, AFailingStatementDropsItsWholeBlockAndSaysWhatWasNotBooked) {
  FiscalFixture f;
  f.port.enqAnswers = {0x70, 0x70, 0x70};
  f.port.opens = {true, false};
  f.database.FailSql("insert into paragony", "Column unknown POS_ID");
  EXPECT_THAT(
      f.Run(8, 1, 1, 0, "POSNET"),
      ElementsAre("guard taken", "vat rates", "read order", "log **Proba podlaczenia portu:1",
                  "open", "log **Udane podlaczenie portu:1", "DLE", "log begin", "rate table",
                  "delete rows", "commit", "compose", "ENQ", "ENQ", "ENQ", "close", "sleep 500",
                  "open failed", "mark port lost", "requeue",
                  "log   NIEUDANE KSIEGOWANIE zamowienia 8: utrata portu nie zapisana, "
                  "zamowienie nie dodane ponownie do kolejki: Column unknown POS_ID",
                  "save", "sleep 200", "guard released", "log end", "save", "rollback"));

  // With logging off the line is the only one, and it is saved to the log file at once.
  FiscalFixture quiet;
  quiet.log.SetEnabled(false);
  quiet.database.FailSql("update orders", "lock time-out on wait transaction");
  const Strings trace = quiet.Run(8, 1, 1, 0, "POSNET");
  const auto line = std::find(trace.begin(), trace.end(),
                              "log   NIEUDANE KSIEGOWANIE zamowienia 8: licznik wydruku fiskalnego "
                              "nie zwiekszony: lock time-out on wait transaction");
  ASSERT_NE(line, trace.end());
  EXPECT_EQ(*std::next(line), "save");
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "save"), 1);
}

// A receipt with a frame that the port would not take, or one that a stop ended before its end,
// is not counted as printed, whatever the model: it is cancelled, marked and queued again, and the
// line says so with its cause even with logging off.
TEST(FiscalReceiptJobTest, AnUnfinishedReceiptGoesBackToTheQueueForEveryModel) {
  const struct {
    ReceiptEnd composition;
    bool stop;
    const char* cause;
  } cases[] = {{ReceiptEnd::kFramesLost, false, "blad zapisu do portu COM2"},
               {ReceiptEnd::kStopped, true, "program zatrzymany w trakcie paragonu"}};
  for (const auto& c : cases) {
    for (const char* model : {"POSNET", "POSNET3", "ELZAB", "ELZAB1", "KORVAL", "someprinter"}) {
      SCOPED_TRACE(std::string(c.cause) + " " + model);
      FiscalFixture f;
      f.log.SetEnabled(false);
      f.composition = c.composition;
      f.stopWhileComposing = c.stop;
      const Strings trace = f.Run(8, 2, 1, 0, model);
      const auto has = [&trace](const char* entry) {
        return std::find(trace.begin(), trace.end(), entry) != trace.end();
      };
      EXPECT_FALSE(has("ENQ"));
      EXPECT_FALSE(has("sleep 1500"));
      EXPECT_TRUE(has("frame prncancel\t"));
      EXPECT_EQ(f.Booked(), kPortLost);
      EXPECT_THAT(trace, ::testing::Contains(
                             "log NIEDOKONCZONY PARAGON zamowienia 8: " + std::string(c.cause) +
                             ", paragon nie zaliczony jako wydrukowany, "
                             "zamowienie wraca do kolejki"));
      EXPECT_TRUE(has("save"));
    }
  }
}

// A line after a booking says only what happened: the order counted or queued again only when the
// booking committed; otherwise "NIEUDANE KSIEGOWANIE" has said so just before it.
TEST(FiscalReceiptJobTest, TheLineAfterABookingSaysWhetherItCommitted) {
  const std::string unconfirmed =
      "NIEPOTWIERDZONY PARAGON zamowienia 8: drukarka na COM2 nie potwierdzila paragonu (odczyt 5: "
      "brak odpowiedzi)";
  const std::string unfinished =
      "NIEDOKONCZONY PARAGON zamowienia 8: blad zapisu do portu COM2, paragon nie zaliczony jako "
      "wydrukowany, zamowienie ";
  const std::string notBooked = "  NIEUDANE KSIEGOWANIE zamowienia 8: ";
  const struct {
    const char* name;
    ReceiptEnd composition;
    bool stop;  // a stop that ends the running job comes during the receipt
    bool bookingFails;
    Strings said;
  } cases[] = {
      {"unconfirmed, counted",
       ReceiptEnd::kComposed,
       false,
       false,
       {unconfirmed + ", zaliczony jako wydrukowany - sprawdz, czy zostal wydrukowany"}},
      {"unconfirmed, not booked",
       ReceiptEnd::kComposed,
       false,
       true,
       {notBooked + "licznik wydruku fiskalnego nie zwiekszony: lock time-out",
        unconfirmed + " i nie zostal zaksiegowany - sprawdz, czy zostal wydrukowany"}},
      {"stopped before the confirmation, not booked",
       ReceiptEnd::kComposed,
       true,
       true,
       {notBooked + "licznik wydruku fiskalnego nie zwiekszony: lock time-out",
        "NIEPOTWIERDZONY PARAGON zamowienia 8: program zatrzymany przed potwierdzeniem paragonu "
        "przez drukarke na COM2 i nie zostal zaksiegowany - sprawdz, czy zostal wydrukowany"}},
      {"unfinished, queued again",
       ReceiptEnd::kFramesLost,
       false,
       false,
       {unfinished + "wraca do kolejki"}},
      {"unfinished, not queued again",
       ReceiptEnd::kFramesLost,
       false,
       true,
       {notBooked +
            "utrata portu nie zapisana, zamowienie nie dodane ponownie do kolejki: lock time-out",
        unfinished + "nie wrocilo do kolejki - wyslij je ponownie"}},
      // The port was never lost: the line that says what was not booked does not claim it.
      {"stopped in the receipt, not queued again",
       ReceiptEnd::kStopped,
       true,
       true,
       {notBooked + "oznaczenie niedokonczonego paragonu nie zapisane, zamowienie nie dodane "
                    "ponownie do kolejki: lock time-out",
        "NIEDOKONCZONY PARAGON zamowienia 8: program zatrzymany w trakcie paragonu, paragon nie "
        "zaliczony jako wydrukowany, zamowienie nie wrocilo do kolejki - wyslij je ponownie"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FiscalFixture f;
    f.log.SetEnabled(false);
    f.composition = c.composition;
    f.stopWhileComposing = c.stop;
    f.port.enqAnswers = {kSilent, kSilent, kSilent, kSilent, kSilent};
    if (c.bookingFails) f.database.FailSql("update orders", "lock time-out");
    f.Run(8, 2, 1, 0, "POSNET");
    EXPECT_EQ(f.Said(), c.said);
  }
}

// A stop that ends the running job before the order's rows are removed leaves them for the next
// start, by the abort exit: no receipt, no "end", and no error for a rate query that gave up
// because of it. Without a stop, a printer that gives no rates is an error.
TEST(FiscalReceiptJobTest, AStopBeforeTheRowsAreRemovedKeepsThemAndPrintsNothing) {
  const struct {
    const char* name;
    bool stop;
    bool rateTableFails;
  } cases[] = {{"the rate query gave up", true, true},
               {"the rates were read", true, false},
               {"no stop, no rates", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FiscalFixture f;
    f.parts.readPrinterRateTable = [&f, &c](printer::PrinterLink&) {
      f.trace.Note("rate table");
      if (c.stop) f.clock.Interrupt();
      if (c.rateTableFails) throw printer::PrinterError("no rates");
      return PrinterRates{23, 8, 5, 0, 0, 0, 0};
    };
    if (!c.stop) {
      EXPECT_THROW(f.Run(8, 1, 1, 0, "POSNET"), printer::PrinterError);
      continue;
    }
    EXPECT_THAT(
        f.Run(8, 1, 1, 0, "POSNET"),
        ElementsAre("guard taken", "vat rates", "read order", "log **Proba podlaczenia portu:1",
                    "open", "log **Udane podlaczenie portu:1", "DLE", "log begin", "rate table",
                    "close", "guard released"));
    EXPECT_THAT(f.database.Statements(), IsEmpty());
  }
}

// A receipt whose end went out before the stop gets no status read: it counts as printed, as from a
// silent printer, whatever the printer would have answered.
TEST(FiscalReceiptJobTest, AStopAfterTheEndWentOutCountsTheReceiptAsPrinted) {
  FiscalFixture f;
  f.settings.RetryPrint = true;
  f.port.enqAnswers = {0x60};
  f.stopWhileComposing = true;
  const Strings trace = f.Run(8, 1, 1, 0, "POSNET");
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "ENQ"), 0);
  EXPECT_EQ(f.Booked(), kCounter);
  EXPECT_EQ(trace.back(), "save");
  // No read was made: the line names the stop, and no answer.
  EXPECT_THAT(f.Said(),
              ElementsAre(kStoppedUnconfirmed +
                          ", zaliczony jako wydrukowany - sprawdz, czy zostal wydrukowany"));
}

// Rows left in the queue would have the poll print the same order a second time.
TEST(FiscalReceiptJobTest, RowsThatCannotBeRemovedLeaveTheOrderUnprintedForALaterTick) {
  FiscalFixture f;
  f.database.FailSql("delete from paragony", "lock conflict on no wait transaction");
  EXPECT_THROW(f.Run(8, 1, 1, 0, "POSNET"), JobRowsKept);
  EXPECT_THAT(
      f.trace.Entries(),
      ElementsAre("guard taken", "vat rates", "read order", "log **Proba podlaczenia portu:1",
                  "open", "log **Udane podlaczenie portu:1", "DLE", "log begin", "rate table",
                  "delete rows", "log   NIEUDANE USTAWIENIE/USUWANIE", "rollback", "close",
                  "sleep 200", "guard released", "log end", "save"));
}

// Rows already gone mean the order was printed by another job: this one prints nothing.
TEST(FiscalReceiptJobTest, RowsAlreadyGoneLeaveTheOrderToTheJobThatTookThem) {
  FiscalFixture f;
  f.database.OnExec("delete from paragony", 0);
  const Strings trace = f.Run(8, 1, 1, 0, "POSNET");
  EXPECT_THAT(trace, ::testing::Not(::testing::Contains("compose")));
  EXPECT_THAT(trace, ::testing::Not(::testing::Contains("ENQ")));
  EXPECT_THAT(trace, ::testing::Contains("log   BRAK WIERSZY ZLECENIA - BEZ WYDRUKU"));
  EXPECT_EQ(trace.back(), "save");
}

TEST(FiscalReceiptJobTest, AMissingRateEndsTheJobWithoutEndOrBookkeeping) {
  FiscalFixture f;
  f.composition = ReceiptEnd::kMissingRate;
  EXPECT_THAT(
      f.Run(8, 1, 1, 0, "POSNET"),
      ElementsAre("guard taken", "vat rates", "read order", "log **Proba podlaczenia portu:1",
                  "open", "log **Udane podlaczenie portu:1", "DLE", "log begin", "rate table",
                  "delete rows", "commit", "compose", "close", "guard released"));
  EXPECT_EQ(f.PrintBusy.load(), 0);
}

TEST(FiscalReceiptJobTest, WhileAnotherJobPrintsNothingIsRead) {
  FiscalFixture f;
  f.PrintBusy = 1;
  f.trace.Restart();
  EXPECT_THAT(f.Run(8, 1, 1, 0, "POSNET"), ElementsAre("log --trwa drukowanie", "save"));
  EXPECT_EQ(f.PrintBusy.load(), 1);
}

}  // namespace
}  // namespace server
