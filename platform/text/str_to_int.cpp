/*
 * Parses a whole string as a signed 32-bit decimal with std::from_chars, throwing ConversionError
 * when anything is left over or the value is out of range.
 */
#include "platform/text/str_to_int.h"

#include <charconv>

namespace platform {

ConversionError::ConversionError(std::string_view text)
    : std::runtime_error("'" + std::string(text) + "' is not a valid integer value") {}

std::int32_t StrToInt(std::string_view text) {
  std::string_view digits = text;
  // from_chars takes a "-" but no "+"; a sign after a "+" is no number.
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '-') throw ConversionError(text);
  }
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Examples: "12a" stops at "a", "" parses nothing, and "2147483648" reports result_out_of_range;
  // all three throw.
  if (error != std::errc() || end != digits.data() + digits.size()) throw ConversionError(text);
  return value;
}

}  // namespace platform
