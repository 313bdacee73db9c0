#include "platform/desktop/process_start.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>

namespace platform {
namespace {

// The categories besides LC_NUMERIC that LC_ALL would set.
constexpr const char* kOtherCategories[] = {
    "LC_CTYPE", "LC_COLLATE", "LC_TIME",      "LC_MONETARY",    "LC_MESSAGES",      "LC_PAPER",
    "LC_NAME",  "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

}  // namespace

void KeepNumbersInCLocale() {
  // LC_ALL outranks every other variable: it is spread over the other categories instead, so that
  // LC_NUMERIC can name "C".
  const char* all = std::getenv("LC_ALL");
  if (all != nullptr && *all != '\0') {
    for (const char* category : kOtherCategories) setenv(category, all, 1);
  }
  unsetenv("LC_ALL");
  setenv("LC_NUMERIC", "C", 1);
  std::setlocale(LC_NUMERIC, "C");
}

void FillClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0) continue;
    // A new descriptor takes the lowest free number: `fd` itself, as the lower ones are open by
    // now. Kept open for the program's life, and handed on to what it starts, as standard
    // descriptors are.
    if (::open("/dev/null", O_RDWR) < 0) return;
  }
}

void IgnoreBrokenPipes() {
  ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace platform
