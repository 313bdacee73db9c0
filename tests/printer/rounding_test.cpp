/*
 * Checks the amount helpers. LineAmount rounds price times quantity to two decimals using a
 * threshold digit, then takes off a percentage and rounds again. AmountToHundredths turns the
 * rounded text into a 32-bit count, and AmountText formats an amount with PLN. For infinite, NaN
 * and out-of-range amounts the tests expect platform::ConversionError from each of these helpers.
 */
#include "printer/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace printer {
namespace {

struct DigitCase {
  double amount;
  double threshold4;
  double threshold5;
};

TEST(LineAmount, RoundsByDecimalDigitsWithThresholdFourOrFive) {
  // Threshold 4 rounds a 5 up and threshold 5 rounds it down, so 12.345 gives 12.35 and 12.34.
  // 1.005 and 2.675 lie just below those values in binary, yet they round as their decimal text
  // reads. At threshold 4, 0.1245 gives 0.13, so the fourth-decimal 5 carries into the third.
  const DigitCase cases[] = {
      {12.345, 12.35, 12.34},
      {12.344, 12.34, 12.34},
      {1.005, 1.01, 1.00},
      {2.675, 2.68, 2.67},
      {2.676, 2.68, 2.68},
      {0.1245, 0.13, 0.12},
      {0.1256, 0.13, 0.13},
      {0.12456, 0.12, 0.12},
      {0.12999, 0.13, 0.13},
      {0.995, 1.00, 0.99},
      {19.995, 20.00, 19.99},
      {19.9995, 20.00, 20.00},
      {19.9999, 20.00, 20.00},
      {9.9996, 10.00, 10.00},
      {0.9995, 1.00, 1.00},
      {7, 7, 7},
      {3.5, 3.5, 3.5},
      {12.34, 12.34, 12.34},
      {0, 0, 0},
      {0.1 + 0.2, 0.3, 0.3},
      // Negative amounts round their magnitude and keep the sign, carries included.
      {-12.345, -12.35, -12.34},
      {-19.995, -20.00, -19.99},
      {-0.995, -1.00, -0.99},
      // Outside fixed notation: tiny amounts are zero, huge ones stay whole.
      {0.00004, 0, 0},
      {-3e-9, 0, 0},
      {1e16, 1e16, 1e16},
  };
  for (const auto& c : cases) {
    // A percentage of -1 and one of 0 both leave the rounded product as it is, so each case runs
    // with both.
    for (double percentage : {-1.0, 0.0}) {
      EXPECT_EQ(LineAmount(c.amount, 1, percentage, 4), c.threshold4) << c.amount;
      EXPECT_EQ(LineAmount(c.amount, 1, percentage, 5), c.threshold5) << c.amount;
    }
  }
  // Here CalcRoundedValue rounds the way threshold 4 does.
  EXPECT_EQ(CalcRoundedValue(12.345, 1, -1.0), 12.35);
}

TEST(LineAmount, RoundsTheProductBeforeAndAfterDeductingThePercentage) {
  // 12.345 rounds to 12.35, and less 10% that is 11.115, which rounds to 11.12. 4.99 times 3 is
  // 14.97, and less 5% that is 14.2215, so 14.22. At threshold 5, 2.675 gives 2.67, and less 10%
  // that is 2.403, so 2.40.
  EXPECT_EQ(LineAmount(12.345, 1, 10, 4), 11.12);
  EXPECT_EQ(LineAmount(4.99, 3, 5, 4), 14.22);
  EXPECT_EQ(LineAmount(2.675, 1, 10, 5), 2.40);
}

// The digits of the rounded two-decimal text are joined, so 99.999 becomes 100.00 and then 10000.
// The two limit amounts map exactly onto INT32_MAX and INT32_MIN.
TEST(AmountToHundredths, JoinsTheDigitsOfTheRoundedText) {
  const struct {
    double amount;
    int threshold;
    std::int32_t expected;
  } cases[] = {
      {12.5, 4, 1250},
      {12, 4, 1200},
      {0.05, 4, 5},
      {0.1, 4, 10},
      {12.345, 4, 1235},
      {12.345, 5, 1234},
      {99.999, 4, 10000},
      {-12.5, 4, -1250},
      {0, 4, 0},
      {-0.05, 4, -5},
      {21474836.47, 4, 2147483647},
      {-21474836.48, 4, -2147483647 - 1},
      {0.00001, 4, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AmountToHundredths(c.amount, c.threshold), c.expected) << c.amount;
  }
}

// One hundredth past either end of the int32 range is enough to throw.
TEST(AmountToHundredths, FailsOutsideA32BitCount) {
  for (double amount : {21474836.48, -21474836.49, 1e15}) {
    EXPECT_THROW(AmountToHundredths(amount, 4), platform::ConversionError) << amount;
  }
  try {
    AmountToHundredths(21474836.48, 4);
  } catch (const platform::ConversionError& error) {
    // The message quotes the joined digit text that would not fit.
    EXPECT_STREQ(error.what(), "'2147483648' is not a valid integer value");
  }
}

TEST(AmountConversions, InfiniteNanAndOutOfRangeAmountsAreConversionErrors) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kMax = std::numeric_limits<double>::max();  // its 15-digit text is above it
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"inf", [] { LineAmount(kInf, 1, 0, 4); }},
      {"-inf", [] { LineAmount(-kInf, 1, -1.0, 5); }},
      {"nan", [] { LineAmount(std::nan(""), 1, 0, 4); }},
      {"max", [] { LineAmount(kMax, 1, -1.0, 4); }},
      {"-max", [] { LineAmount(-kMax, 1, 0, 5); }},
      {"product overflows", [] { LineAmount(1e200, 1e200, 0, 4); }},
      {"payment", [] { CalcRoundedValue(kMax, 1, 0); }},
      {"hundredths of inf", [] { AmountToHundredths(kInf, 4); }},
      {"hundredths of max", [] { AmountToHundredths(kMax, 4); }},
      {"text of inf", [] { AmountText(kInf); }},
      {"text of nan", [] { AmountText(std::nan("")); }},
      {"decimal text of -inf", [] { DecimalText15(-kInf); }},
  };
  for (const auto& [name, conversion] : cases) {
    EXPECT_THROW(conversion(), platform::ConversionError) << name;
  }
}

TEST(AmountText, TwoDecimalsHalfAwayFromZeroAndPln) {
  const std::pair<double, const char*> cases[] = {
      {0, "0.00 PLN"},      {1234.5, "1234.50 PLN"}, {-3, "-3.00 PLN"},
      {7.5, "7.50 PLN"},    {2.675, "2.68 PLN"},     {-0.125, "-0.13 PLN"},
      {9.999, "10.00 PLN"}, {-0.001, "0.00 PLN"},    {0.1 + 0.2, "0.30 PLN"},
  };
  // Rounding is half away from zero on the decimal text, so -0.125 becomes -0.13. -0.001 rounds to
  // zero and loses its sign.
  for (const auto& [amount, text] : cases) EXPECT_EQ(AmountText(amount), text) << amount;
}

}  // namespace
}  // namespace printer
