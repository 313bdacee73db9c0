#pragma once

#include <string>

namespace platform {

// The program's version: major, minor and release of the CMake project version, then the build
// number given at configure time in parentheses, as "1.0.0 (0)".
std::string FileVersionText();

}  // namespace platform
