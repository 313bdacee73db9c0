/*
 * Keeps a stop flag in an eventfd counter: Set adds one, Reset zeroes it, and WaitFor only polls,
 * so waiting never clears the flag.
 */
#include "platform/tcp/stop_event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace platform {

StopEvent::StopEvent() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

StopEvent::~StopEvent() {
  ::close(fd_);
}

void StopEvent::Set() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(fd_, &one, sizeof one);
}

// One read of an eventfd returns and zeroes the whole count, however many Sets came; when unset,
// the non-blocking read fails at once instead of blocking.
void StopEvent::Reset() {
  std::uint64_t count = 0;
  [[maybe_unused]] const auto read = ::read(fd_, &count, sizeof count);
}

bool StopEvent::WaitFor(std::chrono::milliseconds time) const {
  pollfd fd{fd_, POLLIN, 0};
  return ::poll(&fd, 1, static_cast<int>(time.count())) > 0;
}

}  // namespace platform
