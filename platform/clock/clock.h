#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {

// Wall-clock time and pauses. Product code reaches time only through this interface so that
// unit tests can run without sleeping. Implementations are safe to use from any thread.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point Now() = 0;
  // Blocks the calling thread for the given number of milliseconds; 0 or less returns at once.
  virtual void Sleep(int milliseconds) = 0;
  // Whether the pauses of this clock have been cut short for good (see InterruptibleClock): every
  // Sleep then returns at once, and code that waits by polling gives up. Never, by default.
  virtual bool Interrupted() const { return false; }
};

// The real clock: the system clock and std::this_thread::sleep_for.
Clock& SystemClock();

// The real clock, with pauses that a stop can cut short: Interrupt wakes every Sleep in progress,
// and every later Sleep returns at once. It stays interrupted: it serves a program that is ending
// its running job at once. All members are safe to call from any thread.
class InterruptibleClock final : public Clock {
 public:
  std::chrono::system_clock::time_point Now() override;
  void Sleep(int milliseconds) override;
  bool Interrupted() const override { return interrupted_.load(); }
  void Interrupt();

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  std::atomic<bool> interrupted_{false};
};

}  // namespace platform
