#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// The conversion error of a text that is no whole number; its message is
// "'<text>' is not a valid integer value".
class ConversionError : public std::runtime_error {
 public:
  explicit ConversionError(std::string_view text);
};

// Reads a signed 32-bit decimal integer: an optional sign and digits, nothing else (no blanks).
// Throws ConversionError for anything else, an out-of-range value included.
std::int32_t StrToInt(std::string_view text);

}  // namespace platform
