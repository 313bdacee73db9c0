#pragma once

#include <string>
#include <string_view>

namespace platform {

// Text inside the program is Windows-1250 bytes; only the edges that Linux reads as UTF-8 (Qt,
// standard error, the command line and source literals) convert.

// Bytes that Windows-1250 leaves undefined become U+FFFD.
std::string Cp1250ToUtf8(std::string_view cp1250);
// Characters that Windows-1250 cannot hold, and malformed UTF-8, become "?": overlong forms,
// surrogates and code points beyond 10FFFFh are malformed too. A cut sequence is one "?"; each
// byte that cannot begin a sequence is one "?".
std::string Utf8ToCp1250(std::string_view utf8);

// Upper-cases the letters a to z only, as the program compares model texts and keys.
std::string UpperAscii(std::string_view text);
// Lower-cases the letters A to Z only.
std::string LowerAscii(std::string_view text);

}  // namespace platform
