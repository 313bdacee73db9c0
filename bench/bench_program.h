#pragma once

// For benchmarks that run the program as a process through the test harness: the build's own
// fiskalna, or the one that FISKALNA_PROGRAM names (to measure another build). Include before
// tests/integration/program/program_run.h.
#include <cstdlib>

namespace bench {
inline const char* Program() {
  const char* other = std::getenv("FISKALNA_PROGRAM");
  return other != nullptr && *other != '\0' ? other : FISKALNA_BUILT_PROGRAM;
}
}  // namespace bench
#define FISKALNA_PROGRAM bench::Program()
