/*
 * Checks ReadDatabaseVatRates, which fills a VatRates table from the rows of "select * from
 * d_vat". Also checks ParsePrinterRates, which reads seven whole percents from the printer's
 * "/"-separated text.
 */
#include "server/vat_rates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/text/str_to_int.h"
#include "tests/fakes/fake_database.h"

namespace server {
namespace {

using platform::db::Null;
using platform::db::Value;
using ::testing::ElementsAre;

fakes::Row VatRow(Value id, Value percent, Value name) {
  return {{"vat_id", std::move(id)}, {"vat_percent", std::move(percent)}, {"vat_name", name}};
}

// Each call gets its own connected fake database, which answers any statement containing "from
// d_vat" with the given rows. The call fails the test unless the statement is exactly "select *
// from d_vat".
VatRates ReadFrom(std::vector<fakes::Row> rows) {
  fakes::FakeDatabase database;
  database.SetConnected(true);
  database.OnSql("from d_vat", std::move(rows));
  auto transaction = database.NewTransaction();
  auto query = transaction->NewDataSet();
  VatRates rates = ReadDatabaseVatRates(*query);
  EXPECT_EQ(database.Statements().at(0).sql, "select * from d_vat");
  return rates;
}

TEST(VatRatesTest, PercentsRoundHalfToEvenAndTheExemptRateIsNamedZw) {
  const VatRates rates = ReadFrom({
      VatRow(std::int64_t{1}, 23.0, "23%"), VatRow(std::int64_t{2}, 7.5, Null{}),
      VatRow(std::int64_t{3}, 8.5, "8,5"), VatRow(std::int64_t{4}, 22.5, "zw"),
      VatRow(std::int64_t{5}, 0.0, "ZW "),  // a blank after ZW: not exempt
      VatRow(std::int64_t{12}, 5.0, "ZW"),  // outside the table: left out, not exempt
      VatRow(std::int64_t{0}, 9.0, "0"),    // index 0 stays unused
  });
  // Worked values: 7.5 and 8.5 both give 8, and 22.5 gives 22. The table has eleven entries, so id
  // 12 is dropped, and id 0's 9 percent never shows. "zw" marks id 4 exempt, while "ZW " with its
  // trailing blank does not.
  EXPECT_THAT(rates.VatPercent, ElementsAre(0, 23, 8, 8, 22, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(rates.ExemptVatId, 4);
}

TEST(VatRatesTest, NoRowsLeaveEveryRateAtZeroAndNoExemptRate) {
  const VatRates rates = ReadFrom({});
  EXPECT_THAT(rates.VatPercent, ::testing::Each(0));
  EXPECT_EQ(rates.ExemptVatId, 0);
}

// A null id, a null percent, or a percent below 0 or above 255 throws, and the message names the
// rate's id.
TEST(VatRatesTest, NullIdsAndPercentsAndPercentsOutsideAByteAreErrors) {
  const std::vector<fakes::Row> bad[] = {
      {VatRow(Null{}, 23.0, "23%")},
      {VatRow(std::int64_t{1}, Null{}, "23%")},
      {VatRow(std::int64_t{1}, 300.0, "300%")},
      {VatRow(std::int64_t{1}, -1.0, "-1%")},
  };
  for (const auto& rows : bad) EXPECT_ANY_THROW(ReadFrom(rows));
  try {
    ReadFrom({VatRow(std::int64_t{3}, 300.0, "300%")});
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "stawka VAT o identyfikatorze 3 ma procent spoza zakresu 0..255");
  }
}

// The first field is skipped and only the whole part of each percent is kept. A missing field
// repeats the last one, fields past the seventh are ignored, and text without "/" is one rate used
// for all seven.
TEST(PrinterRatesTest, SevenWholePercentsAfterTheFirstField) {
  const struct {
    const char* text;
    PrinterRates rates;
  } cases[] = {
      {"x/23.00/8.00/5.00/0.00/0.00/0.00/0.00", {23, 8, 5, 0, 0, 0, 0}},
      {"x/23/8", {23, 8, 8, 8, 8, 8, 8}},                      // the last field stands for the rest
      {"x/7.50/22.99/1/2/3/4/5/6/7", {7, 22, 1, 2, 3, 4, 5}},  // whole part, no rounding
      {"23", {23, 23, 23, 23, 23, 23, 23}},                    // no "/" at all
  };
  for (const auto& c : cases) EXPECT_EQ(ParsePrinterRates(c.text), c.rates) << c.text;
}

TEST(PrinterRatesTest, AnEmptyOrNonNumericRateIsAConversionError) {
  // A trailing or empty field, letters, a leading dot, a leading space and empty text all throw
  // ConversionError.
  for (const char* text : {"x/23/8/", "x//8", "x/a/8/5/0/0/0/0", "x/.50/8", "", "x/ 23/8"}) {
    EXPECT_THROW(ParsePrinterRates(text), platform::ConversionError) << text;
  }
}

}  // namespace
}  // namespace server
