// The non-fiscal printout with the real database (the sample orders), serial layer and clock, and
// the simulated printer. The poll does not start it, so the tests start the job directly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/text/cp1250.h"
#include "printer/mazovia.h"
#include "tests/integration/jobs/jobs_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

std::string ArticleLine(const char* quantityAndNameUtf8, const char* amount) {
  return "25;3$w " + platform::Utf8ToCp1250(quantityAndNameUtf8) + "\r" + amount + "\r";
}

// The printout around its article lines.
Strings Printout(std::int32_t orders, const Strings& articles, const std::string& total,
                 const char* paymentUtf8) {
  Strings bodies = {"0;25;1$w", "25;255$w", "25;254;1$w"};
  bodies.insert(bodies.end(), articles.begin(), articles.end());
  bodies.insert(bodies.end(), {"25;254;1$w", "25;4$w" + total + "\r" + total + "\r", "25;255$w",
                               "1;25;0;3$wTranzakcja nr: " + std::to_string(orders) + "\r \r" +
                                   printer::ToMazovia(platform::Utf8ToCp1250("Płatność: ") +
                                                      platform::Utf8ToCp1250(paymentUtf8)) +
                                   "\r"});
  return bodies;
}

TEST(NonFiscalPrintoutOnServerTest, PrintsTheOrderAndRemovesAllItsRows) {
  jobstest::JobsOnServer f(testsupport::TestDatabase::Contents::kSampleData);
  f.Insert(1001, 2, "N", "POSNET", 1, 0);
  f.Insert(1001, 3, "T", "POSNET", 1, 2);
  f.Insert(1001, 7, "Z", "ELZAB", 4, 0);
  f.Insert(1002, 2, "N", "POSNET", 1, 0);
  f.jobs.WydrukNIEFiskalny(1001, 1, "POSNET");
  const Strings expected = Printout(
      1001,
      {ArticleLine("2xŻurek staropolski", "16.50 PLN"),
       ArticleLine("1xPierogi z kapustą i grzybami", "27.00 PLN"),
       ArticleLine("2xPiwo Żywiec 0,5 l", "13.00 PLN"),
       ArticleLine("1xWoda źródlana gazowana", "7.50 PLN"), ArticleLine("1xSernik", "16.00 PLN")},
      "109.50 PLN", "GOTÓWKA");
  ASSERT_TRUE(f.printer.WaitForFrames(expected.size(), 2s));
  EXPECT_THAT(f.FrameBodies(), ElementsAreArray(expected));
  EXPECT_EQ(f.printer.StatusRequests(), "\x10");
  EXPECT_THAT(f.Rows(), ElementsAre("2 N"));  // only the other order's row is left
  EXPECT_EQ(f.LogFileLines(), (Strings{"begin", "end", "ZAPIS - "}));
  EXPECT_EQ(f.state.counters.PrintBusy.load(), 0);
}

// Without the payment forms the payment query fails: the printout goes on with the order's total
// and an empty payment name, and the rows are still removed.
TEST(NonFiscalPrintoutOnServerTest, AFailingPaymentQueryIsLoggedAndThePrintoutGoesOn) {
  jobstest::JobsOnServer f(testsupport::TestDatabase::Contents::kSampleData);
  f.database.Execute("drop table D_PAYFORM");
  f.Insert(1002, 2, "N", "posnet3", 1, 0);
  f.jobs.WydrukNIEFiskalny(1002, 1, "posnet3");
  const Strings expected = Printout(1002,
                                    {ArticleLine("1.5xGołąbki w sosie pomidorowym", "24.00 PLN"),
                                     ArticleLine("2xKompot z wiśni", "9.00 PLN")},
                                    "54.00 PLN", "");
  ASSERT_TRUE(f.printer.WaitForFrames(expected.size(), 2s));
  EXPECT_THAT(f.FrameBodies(), ElementsAreArray(expected));
  EXPECT_THAT(f.printer.StatusRequests(), IsEmpty());
  EXPECT_THAT(f.Rows(), IsEmpty());
  EXPECT_EQ(f.LogFileLines(), (Strings{"begin", "  NIEUDANE NIEFISKALNY", "end", "ZAPIS - "}));
}

}  // namespace
