#pragma once

#include <string>
#include <string_view>

namespace printer {

// Converts the Polish letters of a Windows-1250 text to the Mazovia code page; every other byte
// is copied, so the result is as long as the input.
std::string ToMazovia(std::string_view cp1250);

}  // namespace printer
