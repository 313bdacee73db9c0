#pragma once

#include <chrono>
#include <memory>

namespace platform {

// Wall-clock time and pauses. Product code reaches time only through this interface so that
// unit tests can run without sleeping. Implementations are safe to use from any thread.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point Now() = 0;
  // Blocks the calling thread for the given number of milliseconds; 0 or less returns at once.
  virtual void Sleep(int milliseconds) = 0;
};

// The real clock: the system clock and std::this_thread::sleep_for.
Clock& SystemClock();

}  // namespace platform
