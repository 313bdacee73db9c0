/*
 * Tests WydrukNIEFiskalny against a PrintJobFixture whose fake database answers SQL by matching a
 * substring and whose trace records the guard, link, log, frame and save events in the order they
 * happen. Each test gives canned rows or failures for the order, payment and article queries, runs
 * one job, then checks the trace, often narrowed to one kind of entry with Only. Together they pin
 * down that rows are deleted and committed before any frame is sent, how the total and payment
 * name fall back, and that unreadable articles or kept rows stop the printout.
 */
#include "server/nonfiscal_printout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/text/cp1250.h"
#include "printer/mazovia.h"
#include "tests/server/print_job_fixture.h"

namespace server {
namespace {

using fakes::Row;
using platform::db::Null;
using platform::db::Value;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::PrintJobFixture;
using Strings = std::vector<std::string>;

// Each key is a substring of the SQL the job sends, so OnSql and FailSql aim at the one statement
// that contains it.
const char* const kOrderQuery = "from orders where";
const char* const kPaymentQuery = "from d_pay_payform";
const char* const kArticleQuery = "from d_ord_articles";

// Each column takes any Value, so a test can put Null or a string where a number is expected.
Row Article(Value quantity, Value name, Value price) {
  return {{"ora_num", quantity}, {"ora_name", name}, {"ora_price", price}};
}

// The payment name is joined to the prefix before the conversion to Mazovia, so a CP1250 name such
// as the one for cash is converted along with it.
std::string End(std::int32_t orders, const std::string& payment) {
  return "1;25;0;3$wTranzakcja nr: " + std::to_string(orders) + "\r \r" +
         printer::ToMazovia(platform::Utf8ToCp1250("Płatność: ") + payment) + "\r";
}

// The amount appears twice, e.g. "109.50 PLN" gives "25;4$w109.50 PLN\r109.50 PLN\r".
std::string TotalLine(const std::string& amount) {
  return "25;4$w" + amount + "\r" + amount + "\r";
}

// The trace entries that start with `prefix`, without it.
Strings Only(const Strings& entries, const std::string& prefix) {
  Strings picked;
  for (const auto& entry : entries) {
    // rfind at position 0 matches only at the start, so "log begin" with prefix "log " yields
    // "begin" and other entries are dropped.
    if (entry.rfind(prefix, 0) == 0) picked.push_back(entry.substr(prefix.size()));
  }
  return picked;
}

// The rows go before the printout, and the printout follows only when they went: one row never
// gives two printouts.
TEST(NonFiscalPrintoutTest, RemovesTheOrdersRowsThenPrintsTheArticlesTheTotalAndThePayment) {
  PrintJobFixture f;
  const std::string zurek = platform::Utf8ToCp1250("Żurek");
  const std::string cash = platform::Utf8ToCp1250("GOTÓWKA");
  // A sum of 109.5 must show as "109.50 PLN" in the total line.
  f.database.OnSql(kOrderQuery, {{{"orders_sum", 109.5}}});
  // Two payment rows are given, but End expects only the first name.
  f.database.OnSql(kPaymentQuery, {{{"pay_name", cash}}, {{"pay_name", std::string("KARTA")}}});
  // Quantities print without trailing zeros (2.0 as "2", 1.5 as "1.5"), and prices with two
  // decimals.
  f.database.OnSql(kArticleQuery,
                   {Article(2.0, zurek, 16.5), Article(1.5, std::string("Piwo"), 13.0)});
  WydrukNIEFiskalny(f.frame, 1001, 1, "POSNET");
  EXPECT_THAT(
      f.trace.Entries(),
      ElementsAre("guard taken", "open", "DLE", "log begin", "query", "query", "query",
                  "delete rows", "commit", "frame 0;25;1$w", "frame 25;255$w", "frame 25;254;1$w",
                  "frame 25;3$w 2x" + zurek + "\r16.50 PLN\r", "frame 25;3$w 1.5xPiwo\r13.00 PLN\r",
                  "frame 25;254;1$w", "frame " + TotalLine("109.50 PLN"), "frame 25;255$w",
                  "frame " + End(1001, cash), "sleep 200", "close", "guard released", "log end",
                  "save"));
  const auto& statements = f.database.Statements();
  // Three queries and the delete make four statements, each bound only to orders_id 1001.
  ASSERT_EQ(statements.size(), 4u);
  for (const auto& statement : statements) {
    EXPECT_THAT(statement.params,
                ElementsAre(std::pair<std::string, Value>{"orders_id", std::int64_t{1001}}));
  }
  EXPECT_EQ(statements[3].sql, "delete from paragony where orders_id = :orders_id");
}

// What the order and payment queries give, and how the total line, the end and the log show it.
TEST(NonFiscalPrintoutTest, TotalAndPaymentNameFallBackWhenMissingOrUnreadable) {
  struct Case {
    const char* name;
    std::vector<Row> order;
    std::vector<Row> payments;
    const char* failing;  // the query that fails, or nullptr
    const char* total;
    std::string payment;
  };
  // Missing rows or null values give 0.00 PLN and KREDYT, while a failing query leaves the payment
  // name empty and must cause one rollback.
  const Case cases[] = {
      {"no order, no payment", {}, {}, nullptr, "0.00 PLN", "KREDYT"},
      {"null total, form missing",
       {{{"orders_sum", Null{}}}},
       {{{"pay_name", Null{}}}},
       nullptr,
       "0.00 PLN",
       "KREDYT"},
      {"payment query fails", {{{"orders_sum", 54.0}}}, {}, kPaymentQuery, "54.00 PLN", ""},
      {"order query fails",
       {},
       {{{"pay_name", std::string("KARTA")}}},
       kOrderQuery,
       "0.00 PLN",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintJobFixture f;
    if (c.failing) f.database.FailSql(c.failing, "deadlock");
    f.database.OnSql(kOrderQuery, c.order);
    f.database.OnSql(kPaymentQuery, c.payments);
    WydrukNIEFiskalny(f.frame, 7, 1, "POSNET");
    const Strings entries = f.trace.Entries();
    EXPECT_THAT(Only(entries, "frame "),
                ElementsAre("0;25;1$w", "25;255$w", "25;254;1$w", "25;254;1$w", TotalLine(c.total),
                            "25;255$w", End(7, c.payment)));
    const Strings log =
        c.failing ? Strings{"begin", "  NIEUDANE NIEFISKALNY", "end"} : Strings{"begin", "end"};
    EXPECT_EQ(Only(entries, "log "), log);
    EXPECT_EQ(f.database.Count("rollback"), c.failing ? 1 : 0);
    EXPECT_EQ(f.database.Count("commit"), 1);  // the rows are removed all the same
    EXPECT_EQ(entries.back(), "save");
  }
}

// Nothing is printed and the rows stay when the articles cannot be read, a bad row included.
TEST(NonFiscalPrintoutTest, UnreadableArticlesEndTheJobBeforeAnythingIsPrinted) {
  // Case 0 makes the query itself fail; the others hold a null quantity, a null name or a price
  // that is not a number.
  const std::vector<std::vector<Row>> badArticles = {
      {},  // with the query failing
      {Article(1.0, std::string("Sernik"), 16.0), Article(Null{}, std::string("Kawa"), 8.0)},
      {Article(1.0, std::string("Sernik"), 16.0), Article(1.0, Null{}, 8.0)},
      {Article(1.0, std::string("Sernik"), std::string("abc"))},
  };
  for (std::size_t i = 0; i < badArticles.size(); ++i) {
    SCOPED_TRACE(i);
    PrintJobFixture f;
    if (i == 0) f.database.FailSql(kArticleQuery, "table unknown");
    f.database.OnSql(kArticleQuery, badArticles[i]);
    // After the DbError the link must be closed and PrintBusy back at zero, so a failed job leaves
    // nothing held.
    EXPECT_THROW(WydrukNIEFiskalny(f.frame, 7, 1, "POSNET"), platform::db::DbError);
    const Strings entries = f.trace.Entries();
    EXPECT_THAT(Only(entries, "frame "), IsEmpty());
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "delete rows"), 0);
    EXPECT_THAT(Only(entries, "log "), ElementsAre("begin"));
    EXPECT_FALSE(f.link.IsOpen());
    EXPECT_EQ(f.PrintBusy.load(), 0);
  }
}

TEST(NonFiscalPrintoutTest, RowsThatCannotBeRemovedGetNoPrintout) {
  PrintJobFixture f;
  // Only the delete fails here, so the job throws JobRowsKept and sends no frame.
  f.database.FailSql("delete from paragony", "lock time-out on wait transaction");
  EXPECT_THROW(WydrukNIEFiskalny(f.frame, 7, 1, "POSNET"), JobRowsKept);
  const Strings entries = f.trace.Entries();
  EXPECT_THAT(Only(entries, "frame "), IsEmpty());
  EXPECT_THAT(Only(entries, "log "), ElementsAre("begin", "  NIEUDANE USTAWIENIE/USUWANIE", "end"));
  EXPECT_EQ(f.PrintBusy.load(), 0);
}

TEST(NonFiscalPrintoutTest, OnlyPosnet3SkipsThePreCheck) {
  // "posnet3" and "POSNET3" both skip the DLE request, while "POSNET" and "ELZAB1" still send it;
  // the seven frames are the same in every case.
  const std::pair<const char*, int> cases[] = {
      {"posnet3", 0}, {"POSNET3", 0}, {"ELZAB", 1}, {"ELZAB1", 1}, {"POSNET", 1}};
  for (const auto& [model, requests] : cases) {
    SCOPED_TRACE(model);
    PrintJobFixture f;
    WydrukNIEFiskalny(f.frame, 7, 1, model);
    const Strings entries = f.trace.Entries();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "DLE"), requests);
    EXPECT_EQ(Only(entries, "frame ").size(), 7u);
  }
}

}  // namespace
}  // namespace server
