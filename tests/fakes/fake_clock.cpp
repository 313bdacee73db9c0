/*
 * Keeps the fake time and the recorded pauses under one mutex that every method shares.
 */
#include "tests/fakes/fake_clock.h"

#include <numeric>

namespace fakes {

FakeClock::FakeClock(std::chrono::system_clock::time_point start) : now_(start) {}

std::chrono::system_clock::time_point FakeClock::Now() {
  std::lock_guard lock(mutex_);
  return now_;
}

// Every pause is recorded, zero and negative ones too, but only a positive one moves Now. The hook
// runs after the lock is released, so it may call back into the clock.
void FakeClock::Sleep(int milliseconds) {
  {
    std::lock_guard lock(mutex_);
    sleeps_.push_back(milliseconds);
    if (milliseconds > 0) now_ += std::chrono::milliseconds(milliseconds);
  }
  if (on_sleep) on_sleep(milliseconds);
}

void FakeClock::Advance(std::chrono::milliseconds by) {
  std::lock_guard lock(mutex_);
  now_ += by;
}

std::vector<int> FakeClock::Sleeps() const {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

int FakeClock::TotalSleptMs() const {
  std::lock_guard lock(mutex_);
  return std::accumulate(sleeps_.begin(), sleeps_.end(), 0);
}

}  // namespace fakes
