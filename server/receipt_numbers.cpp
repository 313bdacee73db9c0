/*
 * Turns receipt amounts into the printer's signed 32-bit integers and log text; each rounding goes
 * through std::nearbyint, then CheckedInt32, which throws platform::ConversionError carrying the
 * value's text.
 */
#include "server/receipt_numbers.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/text/str_to_int.h"
#include "printer/rounding.h"

namespace server {
namespace {

std::int32_t CheckedInt32(double whole, double value) {
  // Written negated so that a NaN, whose comparisons are all false, also throws.
  if (!(whole >= std::numeric_limits<std::int32_t>::min() &&
        whole <= std::numeric_limits<std::int32_t>::max())) {
    throw platform::ConversionError(std::isfinite(value) ? printer::DecimalText15(whole)
                                                         : std::to_string(value));
  }
  return static_cast<std::int32_t>(whole);
}

}  // namespace

std::int32_t Hundredths(double value) {
  return CheckedInt32(std::nearbyint(value * 100), value);
}

std::int32_t WholeNumber(double value) {
  return CheckedInt32(std::nearbyint(value), value);
}

std::string WholeNumberText(double value) {
  // 400 bytes hold any finite double printed with no decimals, about 310 characters at most.
  char buffer[400];
  // Adding 0.0 turns a negative zero into zero, so -0.4 is written "0", not "-0".
  std::snprintf(buffer, sizeof buffer, "%.0f", std::nearbyint(value) + 0.0);
  return buffer;
}

}  // namespace server
