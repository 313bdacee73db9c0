#pragma once

#include <cstdint>
#include <string>

#include "platform/text/str_to_int.h"

namespace printer {

// The amount A x B, less C percent when C is not -1.0 (0 deducts nothing), brought to at most two
// decimals by editing the decimal digits of its 15-significant-digit text: a digit above
// `threshold` (4 or 5) carries into the digit on its left; a product is rounded before the
// percentage is deducted and rounded again after it. Negative amounts round their magnitude and
// keep their sign (-19.995 gives -20.00 with threshold 4). Amounts outside fixed notation are
// written out in full first, so tiny amounts give 0 and huge ones stay whole. An infinite or NaN
// amount, product or result, and one whose 15-digit text lies beyond the range of a double, throw
// platform::ConversionError.
double LineAmount(double a, double b, double c, int threshold);

// LineAmount with threshold 4, as the end of a receipt rounds its payment.
double CalcRoundedValue(double a, double b, double c);

// The amount rounded by LineAmount, as a count of hundredths (12.5 gives 1250). Throws
// platform::ConversionError when the count is outside a signed 32-bit integer, and as LineAmount
// does.
std::int32_t AmountToHundredths(double amount, int threshold);

// Fixed-notation text of the value rounded to 15 significant digits, "." as separator, no
// trailing fraction zeros and no "." without fraction digits; zero is "0". Infinity and NaN have
// no such text: platform::ConversionError ("INF", "-INF", "NAN").
std::string DecimalText15(double value);

// The amount as "0.00 PLN": two decimals, a half away from zero, "-" when negative. Infinity and
// NaN throw platform::ConversionError.
std::string AmountText(double amount);

}  // namespace printer
