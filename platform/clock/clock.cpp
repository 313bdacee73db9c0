#include "platform/clock/clock.h"

#include <thread>

namespace platform {
namespace {

class RealClock final : public Clock {
 public:
  std::chrono::system_clock::time_point Now() override { return std::chrono::system_clock::now(); }
  void Sleep(int milliseconds) override {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

}  // namespace

Clock& SystemClock() {
  static RealClock clock;
  return clock;
}

std::chrono::system_clock::time_point InterruptibleClock::Now() {
  return std::chrono::system_clock::now();
}

void InterruptibleClock::Sleep(int milliseconds) {
  if (milliseconds <= 0) return;
  std::unique_lock lock(mutex_);
  woken_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                  [this] { return interrupted_.load(); });
}

void InterruptibleClock::Interrupt() {
  {
    // Set under the lock, so that a Sleep between its test and its wait cannot miss the wake.
    std::lock_guard lock(mutex_);
    interrupted_.store(true);
  }
  woken_.notify_all();
}

}  // namespace platform
