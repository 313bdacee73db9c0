#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/clock/clock.h"

namespace fakes {

// A clock that never sleeps: Sleep records the pause and advances Now by it. Thread-safe; the
// on_sleep hook (set before use) runs on the sleeping thread after the pause is recorded. Interrupt
// marks its pauses interrupted, as a stop that ends the running job marks the real one; the hook
// may call it to interrupt at a chosen pause.
class FakeClock final : public platform::Clock {
 public:
  explicit FakeClock(std::chrono::system_clock::time_point start = {});
  std::chrono::system_clock::time_point Now() override;
  void Sleep(int milliseconds) override;
  bool Interrupted() const override { return interrupted_.load(); }
  void Interrupt() { interrupted_.store(true); }

  void Advance(std::chrono::milliseconds by);
  std::vector<int> Sleeps() const;
  int TotalSleptMs() const;

  std::function<void(int milliseconds)> on_sleep;

 private:
  mutable std::mutex mutex_;
  std::chrono::system_clock::time_point now_;
  std::vector<int> sleeps_;
  std::atomic<bool> interrupted_{false};
};

}  // namespace fakes
