#pragma once

#include <string>

namespace platform {

// The system's text of an error number (errno) in the C locale: plain ASCII whatever the user's
// locale, so it fits Windows-1250 program text. Thread-safe.
std::string SystemErrorText(int error);

}  // namespace platform
