#pragma once

#include <cstdint>
#include <string>

namespace server {

// Number forms of a fiscal receipt. Pure functions.

// The value times 100, rounded to the nearest integer, a half to the even one (0.29 gives 29,
// 0.125 gives 12). Throws platform::ConversionError when that is no signed 32-bit integer.
std::int32_t Hundredths(double value);

// The value rounded to the nearest integer, a half to the even one (2.5 gives 2). Throws
// platform::ConversionError when that is no signed 32-bit integer.
std::int32_t WholeNumber(double value);

// WholeNumber written in decimal, for any size of value (the log shows quantities so).
std::string WholeNumberText(double value);

}  // namespace server
