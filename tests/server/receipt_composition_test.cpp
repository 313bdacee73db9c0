/*
 * Drives ComposeReceipt for order 1001 against a fake database, serial port and clock, comparing
 * one ordered trace against what each printer model should get. The trace holds queries, frames,
 * log lines, pauses, the port's closing, the log's saving and the popup. The Composer fixture
 * answers the four queries by SQL fragment, connects the printer, restarts the trace and composes;
 * Sent drops the query entries. The tests cover order and pauses, prices and quantities per model,
 * merged groups and rounding, drawer rights, lost frames, stops, a missing rate, bad data caught
 * before any command, and the operator-right lookup.
 */
#include "server/receipt_composition.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/text/str_to_int.h"
#include "server/article_query.h"
#include "server/operator_right.h"
#include "tests/server/print_job_fixture.h"
#include "tests/server/sample_vat_rates.h"

namespace server {
namespace {

using platform::db::Null;
using platform::db::Value;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using Entries = std::vector<std::string>;

// Trace entries for frames carry "frame " before the command and its tab-separated fields.
const std::string kStart = "frame trinit\tbmT\t";
const std::string kDrawer = "frame opendrwr\t";
const std::string kMerged = "Us\xB3uga gastronomiczana ";      // as logged (Windows-1250)
const std::string kMergedSent = "Us\x92uga gastronomiczana ";  // as sent (Mazovia)

// A plain sale line: the price in hundredths, the quantity as text, and rd1 rp1 always at the end,
// whatever the row's discount.
std::string Line(const std::string& name, const std::string& vt, int price,
                 const std::string& quantity) {
  return "frame trline\tna" + name + "\tvt" + vt + "\tpr" + std::to_string(price) + "\til" +
         quantity + "\trd1\trp1\t";
}
// The line form that carries the row discount in hundredths of a percent (10 percent is 1000); the
// rd and rp fields are left out when it is zero.
std::string DiscountLine(const std::string& name, const std::string& vt, int price,
                         const std::string& quantity, int discount) {
  std::string body = "frame trline\tna" + name + "\tvt" + vt + "\tpr" + std::to_string(price) +
                     "\til" + quantity + "\t";
  if (discount > 0) body += "rd1\trp" + std::to_string(discount) + "\t";
  return body;
}
std::string Payment(int v) {
  return "frame trpayment\tty0\twa" + std::to_string(v) + "\tre0\t";
}
// Both to and fp carry the receipt total in hundredths.
std::string End(int v) {
  return "frame trend\tto" + std::to_string(v) + "\tfp" + std::to_string(v) + "\t";
}
std::string BillDiscount(int d) {
  return "frame trdiscntbill\trd1\trp" + std::to_string(d) + "\t";
}

// One row of the article query; every row built here belongs to order 1001.
fakes::Row Article(Value name, Value num, Value price, Value discount, Value vat) {
  return {{"ora_name", std::move(name)},   {"ora_num", std::move(num)},
          {"ora_price", std::move(price)}, {"ora_discount", std::move(discount)},
          {"vat_id", std::move(vat)},      {"orders_id", std::int64_t{1001}}};
}
// One row of the merged query: only the group's summed price and its rate id.
fakes::Row VatGroup(Value sum, std::int64_t vat) {
  return {{"ora_price", std::move(sum)}, {"vat_id", vat}};
}

// What the database holds for order 1001.
struct Order {
  // The defaults are operator 1, no deliverer, no bill discount, a right of F and no articles, so
  // each test sets only what it checks.
  Value operatorId = std::int64_t{1};
  Value deliverer = Null{};
  Value rab = 0.0;
  std::vector<fakes::Row> rights = {{{"upr_value", std::string("F")}}};
  std::vector<fakes::Row> articles;
};

// Puts the popup's text into the same trace as the frames, so its place after the cancel and the
// log save can be checked.
struct RecordingPopup : ErrorPopup {
  explicit RecordingPopup(testing::Trace& trace) : trace(trace) {}
  void ShowModal(const std::string& text) override { trace.Note("popup " + text); }
  testing::Trace& trace;
};

// Composes order 1001 on an open fake port and records one trace: queries, frames, log lines,
// pauses (but the printer link's 10 ms), the port's closing and the popup.
struct Composer : testing::PrintJobFixture {
  Composer() { settings.RoundingThreshold = 4; }

  ReceiptEnd Compose(const std::string& model, const Order& order) {
    // Each canned result answers statements whose SQL contains the fragment: the order row, the
    // bill discount, the operator's rights and the articles.
    database.OnSql("deliverer_id",
                   {{{"operator_id", order.operatorId}, {"deliverer_id", order.deliverer}}});
    database.OnSql("as rab", {{{"rab", order.rab}}});
    database.OnSql("pos_d_uprawnienia", order.rights);
    database.OnSql("d_ord_articles", order.articles);
    // Connecting comes before Restart, so its own trace entries stay out of what the tests
    // compare.
    link.ConnectPrinter(1);
    // The model text passed in decides the rate rule and the frame layout, as the per-model cases
    // show.
    PrintJobContext job(link, database, log, clock, 1, model, 2);
    trace.Restart();
    return ComposeReceipt(job, {1001, settings, vat, printerRates, popup});
  }
  // The trace without the queries.
  Entries Sent() {
    Entries sent;
    for (const auto& e : trace.Entries()) {
      if (e != "query") sent.push_back(e);
    }
    return sent;
  }
  // Returns the first recorded statement that contains the fragment and throws when none does, so
  // a query that never ran fails the test.
  const fakes::Statement& Statement(const std::string& fragment) {
    for (const auto& s : database.Statements()) {
      if (s.sql.find(fragment) != std::string::npos) return s;
    }
    throw std::runtime_error("no statement with " + fragment);
  }

  Settings settings;
  VatRates vat = SampleRates();
  // Under the printer-table rule this table gives A to D for sample ids 1 to 4, with id 5 also on
  // D.
  std::optional<PrinterRates> printerRates = PrinterRates{23, 8, 5, 0, 0, 0, 0};
  RecordingPopup popup{trace};
};

TEST(ReceiptCompositionTest, PosnetReceiptInOrderWithAPausedLineAfterAZeroFirstRow) {
  Composer c;
  c.settings.CommandDelay = 300;
  Order order;
  order.rab = 10.0;
  order.articles = {Article("Gratis", 1.0, 0.0, 0.0, std::int64_t{1}),
                    Article("Zurek", 2.0, 16.5, 0.0, std::int64_t{2})};
  EXPECT_EQ(c.Compose("posnet", order), ReceiptEnd::kComposed);
  // 2 x 16.50 is 33.00, and the 10 percent bill discount (sent as 1000) leaves 29.70, hence 2970.
  // The second row also logs ln:1, since the free row took no line, and the command delay comes
  // before the line and again after its log entry.
  EXPECT_THAT(
      c.trace.Entries(),
      ElementsAre("query", "query", "query", "query", "log -tr start", kDrawer, kStart,
                  "log -tr ln:1",  // the free row: no pause, no line, no line log
                  "log -tr ln:1", "sleep 300", Line("Zurek", "1", 1650, "2"), "log   1001-Zurek|2",
                  "sleep 300", BillDiscount(1000), Payment(2970), End(2970)));
  // The order query is bound to the order id alone, while the rights query is bound to the
  // operator and two fixed further values.
  EXPECT_THAT(c.Statement("deliverer_id").params,
              ElementsAre(std::pair<std::string, Value>{"orders_id", std::int64_t{1001}}));
  EXPECT_THAT(c.Statement("pos_d_uprawnienia").params,
              ElementsAre(std::pair<std::string, Value>{"operator_id", std::int64_t{1}},
                          std::pair<std::string, Value>{"grupyupr_id", std::int64_t{1}},
                          std::pair<std::string, Value>{"tupr_id", std::int64_t{7}}));
}

TEST(ReceiptCompositionTest, EachModelsDrawerStartPausesLineAndBillDiscount) {
  // One row: 2 x 16.50 at 23 percent less 10 percent (29.70); a bill discount of 10 percent.
  const struct {
    const char* model;
    Entries sent;
  } cases[] = {
      {"POSNET",
       {kDrawer, kStart, Line("Zurek", "0", 1650, "2"), BillDiscount(1000), Payment(2673),
        End(2673)}},
      {"KORVAL",
       {Line("Zurek", "1", 1650, "2000"), "sleep 1000", BillDiscount(1000), Payment(2673),
        End(2673)}},
      {"POSNET3",
       {kStart, DiscountLine("Zurek", "0", 1650, "2", 1000), BillDiscount(1000), Payment(2673),
        End(2673)}},
      {"ELZAB",
       {kDrawer, kStart, "sleep 1000", Line("Zurek", "0", 1650, "2"), BillDiscount(10),
        Payment(2967), End(2967), kDrawer}},
      {"Emar2",
       {kDrawer, kStart, Line("Zurek", "0", 1650, "2"), BillDiscount(1000), Payment(2673),
        End(2673)}},
  };
  // POSNET and Emar2 show no pause under the default settings, so the 1000 ms pauses belong to
  // KORVAL after its line and to ELZAB after its start. POSNET3 carries the row discount in its
  // line, while POSNET and Emar2 send rp1, yet their total 2673 is 33.00 less 10 percent twice.
  // KORVAL sends neither drawer nor start and sends 2000 for a quantity of 2, and ELZAB opens the
  // drawer again after the end.
  for (const auto& m : cases) {
    SCOPED_TRACE(m.model);
    Composer c;
    c.log.SetEnabled(false);
    Order order;
    order.rab = 10.0;
    order.articles = {Article("Zurek", 2.0, 16.5, 10.0, std::int64_t{1})};
    c.Compose(m.model, order);
    EXPECT_THAT(c.Sent(), ElementsAreArray(m.sent));
  }
}

TEST(ReceiptCompositionTest, QuantityTextsAndLogLinesByModelAndMerging) {
  const struct {
    const char* model;
    bool mergeByVat;
    fakes::Row row;
    std::string line;
    std::string log;
  } cases[] = {
      {"POSNET", false, Article("A", 1.5, 0.29, 0.0, std::int64_t{2}), Line("A", "1", 29, "1.5"),
       "  1001-A|2"},
      {"POSNET", false, Article("A", 2.5, 1.0, 0.0, std::int64_t{2}), Line("A", "1", 100, "2.5"),
       "  1001-A|2"},
      {"KORVAL", false, Article("A", 0.5, 1.0, 0.0, std::int64_t{2}), Line("A", "2", 100, "500"),
       "  1001-A|0"},
      // A first row at a percent the fixed letters do not name has no letter: the line goes out
      // with an empty rate field, which the printer refuses.
      {"ELZAB", false, Article("A", 1.0, 1.0, 0.0, std::int64_t{7}), Line("A", "", 100, "1"),
       "  1001-A|1"},
      {"POSNET", true, VatGroup(33.0, 1), Line(kMergedSent + "23", "0", 3300, "1"),
       "  1001-" + kMerged + "23|1"},
      {"KORVAL", true, VatGroup(33.0, 2), Line(kMergedSent + "8", "2", 3300, "1000"),
       "  1001-" + kMerged + "8|1"},
      {"POSNET3", true, VatGroup(33.0, 4), DiscountLine(kMergedSent + "0", "Z", 3300, "1", 0),
       "  1001-" + kMerged + "0|1"},
  };
  // KORVAL quantities go out in thousandths (0.5 as 500, a merged 1 as 1000), POSNET's as decimal
  // text. The number after the bar in each log line follows the quantity with halves going to the
  // even number: 1.5 and 2.5 give 2, 0.5 gives 0. Merged groups are named with the fixed text
  // followed by their percent.
  for (const auto& r : cases) {
    SCOPED_TRACE(r.line);
    Composer c;
    c.settings.MergeByVat = r.mergeByVat;
    Order order;
    order.articles = {r.row};
    c.Compose(r.model, order);
    EXPECT_THAT(c.Sent(), ::testing::Contains(r.line));
    EXPECT_THAT(c.Sent(), ::testing::Contains("log " + r.log));
  }
}

TEST(ReceiptCompositionTest, SettingsChooseTheArticleQueryMergeByVatFirst) {
  const struct {
    bool mergeByVat, mergeItems;
    ArticleGrouping grouping;
    const char* fragment;
  } cases[] = {
      {true, true, ArticleGrouping::kByVat, "group by d_ord_articles.vat_id"},
      {true, false, ArticleGrouping::kByVat, "group by d_ord_articles.vat_id"},
      {false, true, ArticleGrouping::kByItem, "group by d_ord_articles.ora_name"},
      {false, false, ArticleGrouping::kNone, "order by d_ord_articles.ora_id"},
  };
  // Merging by VAT wins whenever it is set, and merging items counts only without it; whatever the
  // grouping, the query binds the same three values in the same order.
  for (const auto& q : cases) {
    Composer c;
    c.settings.MergeByVat = q.mergeByVat;
    c.settings.MergeItems = q.mergeItems;
    c.Compose("POSNET", {});
    EXPECT_EQ(ArticleGroupingFor(c.settings), q.grouping);
    const auto& statement = c.Statement("d_ord_articles");
    EXPECT_EQ(statement.sql, ArticleQuerySql(q.grouping));
    EXPECT_THAT(statement.sql, HasSubstr(q.fragment));
    EXPECT_THAT(statement.params,
                ElementsAre(std::pair<std::string, Value>{"is_article", std::int64_t{1}},
                            std::pair<std::string, Value>{"voided", std::int64_t{0}},
                            std::pair<std::string, Value>{"orders_id", std::int64_t{1001}}));
  }
}

TEST(ReceiptCompositionTest, MergedGroupPriceIsHundredthsWhileTheTotalIsDigitRounded) {
  const struct {
    int threshold;
    int total;
  } cases[] = {{4, 1013}, {5, 1012}};
  // The group sum 10.125 goes out as 1012 in the line, its third decimal dropped, while the total
  // rounds on that decimal: a 5 with threshold 4 gives 1013, and a 5 with threshold 5 stays at
  // 1012.
  for (const auto& t : cases) {
    Composer c;
    c.settings.MergeByVat = true;
    c.settings.RoundingThreshold = t.threshold;
    Order order;
    order.articles = {VatGroup(10.125, 1)};
    c.Compose("POSNET", order);
    EXPECT_THAT(c.Sent(), ::testing::Contains(Line(kMergedSent + "23", "0", 1012, "1")));
    EXPECT_THAT(c.Sent(), ::testing::Contains(Payment(t.total)));
  }
}

TEST(ReceiptCompositionTest, AnEmptyOrderIsEndedWithTotalZeroAndElzabStillOpensTheDrawer) {
  Composer c;
  c.settings.CommandDelay = 300;
  Order order;
  order.rab = 10.0;
  // With no rows there is no log start, no start frame and no line: after the delay come the bill
  // discount, a zero payment and the end, and ELZAB1 still opens the drawer last.
  c.Compose("ELZAB1", order);
  EXPECT_THAT(c.trace.Entries(), ElementsAre("query", "query", "query", "query", "sleep 300",
                                             BillDiscount(10), Payment(0), End(0), kDrawer));
}

TEST(ReceiptCompositionTest, ThePersonIsTheDelivererWhenThereIsOneAndARightOfTDrawsNoDrawer) {
  const struct {
    Value deliverer;
    std::vector<fakes::Row> rights;
    std::int64_t person;
    bool drawer;
  } cases[] = {
      {Null{}, {}, 5, true},
      {std::int64_t{0}, {{{"upr_value", Null{}}}}, 5, true},
      {std::int64_t{-3}, {{{"upr_value", std::string("T")}}}, 5, false},
      {std::int64_t{12}, {{{"upr_value", std::string("T")}}}, 12, false},
  };
  // The deliverer stands in for the operator only when it is positive: Null, 0 and -3 all leave
  // operator 5, and only 12 replaces it. A right of T drops the drawer frame, one write fewer,
  // while a missing right or a Null value keeps it.
  for (const auto& p : cases) {
    Composer c;
    Order order;
    order.operatorId = std::int64_t{5};
    order.deliverer = p.deliverer;
    order.rights = p.rights;
    c.Compose("ELZAB", order);
    // The first bound value of the rights query is the person whose right is read.
    EXPECT_EQ(c.Statement("pos_d_uprawnienia").params.at(0).second, Value{p.person});
    EXPECT_EQ(c.port.fake.writes.size(), p.drawer ? 3u : 2u) << p.person;
  }
}

// Only a frame of the receipt itself, from its start (or first line) to its end, makes it one that
// the printer cannot have printed; a drawer frame that is lost changes nothing of the receipt.
TEST(ReceiptCompositionTest, AReceiptFrameThatCannotBeWrittenIsToldADrawerFrameIsNot) {
  const struct {
    const char* model;
    const char* failing;
    ReceiptEnd end;
  } cases[] = {
      {"POSNET", "trinit", ReceiptEnd::kFramesLost},
      {"POSNET", "trline", ReceiptEnd::kFramesLost},
      {"POSNET", "trend", ReceiptEnd::kFramesLost},
      {"KORVAL", "trline", ReceiptEnd::kFramesLost},
      {"POSNET", "opendrwr", ReceiptEnd::kComposed},
      {"ELZAB", "opendrwr", ReceiptEnd::kComposed},
      {"ELZAB", "trpayment", ReceiptEnd::kFramesLost},
  };
  // The fake port is told which command's frames fail to write; composing still goes on to the
  // trend frame, and only the returned result reports the loss.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.failing);
    Composer composer;
    composer.port.failingFrames = {c.failing};
    Order order;
    order.articles = {Article("Zurek", 2.0, 16.5, 0.0, std::int64_t{1})};
    EXPECT_EQ(composer.Compose(c.model, order), c.end);
    EXPECT_THAT(composer.Sent(), ::testing::Contains(::testing::HasSubstr("trend")));
  }
  // A lost frame earlier in the link's life is no frame of this receipt.
  Composer later;
  later.port.failingFrames = {"opendrwr"};
  // This frame fails before Compose and the failures are cleared, so only a loss during this
  // receipt may change its result.
  later.link.SendFrame("opendrwr\t");
  later.port.failingFrames.clear();
  EXPECT_EQ(later.Compose("KORVAL", Order{}), ReceiptEnd::kComposed);
}

// A stop that ends the running job comes at a pause (counted from 1, the link's own 10 ms steps
// included): no frame of the receipt follows it, and the job hears that the receipt did not end.
// A receipt that ended is whole, the drawer after it included.
TEST(ReceiptCompositionTest, AStopSendsNoFurtherFrameOfTheReceipt) {
  // ELZAB's start is followed by its own 1000 ms pause and then the 300 ms command delay.
  const Entries started = {kDrawer, kStart, "sleep 1000", "sleep 300"};
  const Entries firstLine = {Line("Zurek", "0", 1650, "2"), "sleep 300"};
  const Entries secondLine = {Line("Kawa", "0", 500, "1"), "sleep 300"};
  const auto seq = [](std::initializer_list<Entries> parts) {
    Entries all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const struct {
    const char* name;
    int interruptAt;  // 0: before the receipt; -1: never
    ReceiptEnd end;
    Entries sent;
  } cases[] = {
      {"before the receipt", 0, ReceiptEnd::kStopped, {}},
      {"in the pause after the start", 1, ReceiptEnd::kStopped, started},
      {"before the second line", 4, ReceiptEnd::kStopped, seq({started, firstLine})},
      {"before the end", 6, ReceiptEnd::kStopped, seq({started, firstLine, secondLine})},
      {"between the payment and the end", 7, ReceiptEnd::kStopped,
       seq({started, firstLine, secondLine, {Payment(3800)}})},
      {"never", -1, ReceiptEnd::kComposed,
       seq({started, firstLine, secondLine, {Payment(3800), End(3800), kDrawer}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Composer composer;
    composer.log.SetEnabled(false);
    composer.settings.CommandDelay = 300;
    // Interrupting before Compose stops the job before its first frame, so nothing at all is sent.
    if (c.interruptAt == 0) composer.clock.Interrupt();
    // Every pause counts toward interruptAt, the link's 10 ms steps included, but only the others
    // enter the trace, so the case numbers run ahead of the visible sleeps.
    composer.clock.on_sleep = [&composer, &c, pauses = 0](int ms) mutable {
      if (ms != 10) composer.trace.Note("sleep " + std::to_string(ms));
      if (++pauses == c.interruptAt) composer.clock.Interrupt();
    };
    Order order;
    // 2 x 16.50 plus 5.00 makes the total 38.00, sent as 3800.
    order.articles = {Article("Zurek", 2.0, 16.5, 0.0, std::int64_t{1}),
                      Article("Kawa", 1.0, 5.0, 0.0, std::int64_t{1})};
    EXPECT_EQ(composer.Compose("ELZAB", order), c.end);
    EXPECT_THAT(composer.Sent(), ElementsAreArray(c.sent));
  }
}

TEST(ReceiptCompositionTest, AMissingRateCancelsTheReceiptAndShowsThePopup) {
  Composer c;
  Order order;
  order.articles = {Article("Zurek", 1.0, 16.5, 0.0, std::int64_t{1}),
                    Article("Free", 1.0, 0.0, 0.0, std::int64_t{6}),  // 7 percent, skipped
                    Article("Tea", 1.0, 5.0, 0.0, std::int64_t{2})};
  // Zurek is sent first; the cancel follows the 7 percent row, which the printer table lacks, so
  // Tea never goes out. Then, as in MissingRateExit, the port closes, the line is logged and
  // saved, and only after that does the popup show.
  EXPECT_EQ(c.Compose("POSNET1", order), ReceiptEnd::kMissingRate);
  EXPECT_THAT(c.Sent(), ElementsAre("log -tr start", kDrawer, kStart, "log -tr ln:1",
                                    Line("Zurek", "0", 1650, "1"), "log   1001-Zurek|1",
                                    "log -tr ln:1", "frame prncancel\t", "close",
                                    "log BRAK STAWKI VAT zamowienia 1001: stawka 7% nie wystepuje "
                                    "w urzadzeniu fiskalnym, paragon anulowany, zamowienie nie "
                                    "wydrukowane - wyslij je ponownie",
                                    "save",
                                    "popup Stawka 7% nie wyst\xEApuje w urz\xB9"
                                    "dzeniu fiskalnym."));
}

// Everything is read and checked before the first command: bad data sends nothing at all.
TEST(ReceiptCompositionTest, BadValuesEndTheReceiptWithAnErrorBeforeAnyCommand) {
  const struct {
    const char* what;
    Order order;
  } cases[] = {
      {"Null name", {.articles = {Article(Null{}, 1.0, 1.0, 0.0, std::int64_t{1})}}},
      {"Null quantity", {.articles = {Article("A", Null{}, 1.0, 0.0, std::int64_t{1})}}},
      {"Null price", {.articles = {Article("A", 1.0, Null{}, 0.0, std::int64_t{1})}}},
      {"Null discount", {.articles = {Article("A", 1.0, 1.0, Null{}, std::int64_t{1})}}},
      {"Null rate", {.articles = {Article("A", 1.0, 1.0, 0.0, Null{})}}},
      {"rate id 11", {.articles = {Article("A", 1.0, 1.0, 0.0, std::int64_t{11})}}},
      {"huge price", {.articles = {Article("A", 1.0, 3e7, 0.0, std::int64_t{1})}}},
      {"Null bill discount", {.rab = Null{}, .articles = {}}},
      {"negative bill discount", {.rab = -5.0, .articles = {}}},
      {"Null operator", {.operatorId = Null{}, .articles = {}}},
      {"a bad row after good ones",
       {.articles = {Article("A", 1.0, 1.0, 0.0, std::int64_t{1}),
                     Article("B", 1.0, 2.0, 0.0, std::int64_t{1}),
                     Article("C", std::string("x"), 1.0, 0.0, std::int64_t{1})}}},
  };
  // Every case throws ReceiptDataError and leaves the trace empty, with no frame and no log line,
  // even when good rows came before the bad one.
  for (const auto& b : cases) {
    SCOPED_TRACE(b.what);
    Composer c;
    EXPECT_THROW(c.Compose("POSNET", b.order), ReceiptDataError);
    EXPECT_THAT(c.Sent(), ::testing::IsEmpty());
  }
}

// The reasons that the program words itself are Polish, as the operator's other messages; the
// database layer's own texts stay as they are.
TEST(ReceiptCompositionTest, TheProgramsOwnReasonsArePolish) {
  const struct {
    const char* what;
    Order order;
    const char* reason;
  } cases[] = {
      {"rate id outside the table",
       {.articles = {Article("A", 1.0, 1.0, 0.0, std::int64_t{11})}},
       "stawka VAT o identyfikatorze 11 spoza zakresu 1..10"},
      {"price too large",
       {.articles = {Article("A", 1.0, 3e7, 0.0, std::int64_t{1})}},
       "kwota 30000000 za du\xBF"
       "a dla drukarki"},
      {"total too large",
       {.articles = {Article("A", 1.0, 2e7, 0.0, std::int64_t{1}),
                     Article("B", 1.0, 2e7, 0.0, std::int64_t{1})}},
       "kwota 40000000 za du\xBF"
       "a dla drukarki"},
      {"bill discount too large",
       {.rab = 3e7, .articles = {}},
       "rabat 30000000 za du\xBFy dla drukarki"},
      {"negative bill discount", {.rab = -5.0, .articles = {}}, "ujemny rabat od rachunku"},
      {"a text for a quantity",
       {.articles = {Article("A", std::string("x"), 1.0, 0.0, std::int64_t{1})}},
       "'x' is not a valid floating point value"},
  };
  // The error must carry exactly these texts. In the total case each 20000000 row passes alone but
  // their sum of 40000000 does not, and the quantity case keeps the database layer's own English
  // text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Composer composer;
    try {
      composer.Compose("POSNET", c.order);
      ADD_FAILURE() << "no error";
    } catch (const ReceiptDataError& error) {
      EXPECT_STREQ(error.what(), c.reason);
    }
  }
  Composer noOrder;
  // An order query that returns no row must give its own error text.
  noOrder.database.OnSql("deliverer_id", {});
  EXPECT_THROW(
      {
        try {
          noOrder.Compose("POSNET", {});
        } catch (const ReceiptDataError& error) {
          EXPECT_STREQ(error.what(), "brak zam\xF3wienia w tabeli orders");
          // Rethrowing lets EXPECT_THROW check the type after the text has been checked.
          throw;
        }
      },
      ReceiptDataError);
}

TEST(ReceiptCompositionTest, AnOrderWithoutARowEndsWithAnErrorBeforeAnyCommand) {
  Composer c;
  c.database.OnSql("deliverer_id", {});
  // Same empty order query as above, checked here for sending nothing at all.
  EXPECT_THROW(c.Compose("POSNET", {}), ReceiptDataError);
  EXPECT_THAT(c.Sent(), ::testing::IsEmpty());
}

// A failing statement is no bad data: its own error passes on.
TEST(ReceiptCompositionTest, AFailingQueryPassesTheServersError) {
  Composer c;
  // The fake fails the article statement with a server text; the error must come out as DbError
  // rather than being turned into ReceiptDataError.
  c.database.FailSql("d_ord_articles", "lock time-out on wait transaction");
  try {
    c.Compose("POSNET", {});
    ADD_FAILURE() << "no error";
  } catch (const ReceiptDataError&) {
    ADD_FAILURE() << "a failing statement is not the order's fault";
  } catch (const platform::db::DbError&) {
  }
}

TEST(OperatorRightTest, TheRightsValueOrFWhenNullOrMissing) {
  const struct {
    std::vector<fakes::Row> rows;
    const char* right;
  } cases[] = {
      {{{{"upr_value", std::string("T")}}}, "T"},
      {{{{"upr_value", std::string("N")}}, {{"upr_value", std::string("T")}}}, "N"},
      {{{{"upr_value", Null{}}}}, "F"},
      {{}, "F"},
  };
  // oddajprawo returns the first row's upr_value, and F when that value is Null or there is no
  // row; the query reads from operator with a left join of the rights table.
  for (const auto& r : cases) {
    fakes::FakeDatabase database;
    database.SetConnected(true);
    database.OnSql("pos_d_uprawnienia", r.rows);
    auto transaction = database.NewTransaction();
    EXPECT_EQ(oddajprawo(*transaction, 1, 7, 3), r.right);
    EXPECT_THAT(database.Statements().at(0).sql,
                HasSubstr("from operator left join pos_d_uprawnienia"));
  }
}

}  // namespace
}  // namespace server
