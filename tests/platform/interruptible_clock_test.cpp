#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "platform/clock/clock.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// A pause far longer than the test may take: only the interrupt can end it in time.
constexpr int kLongPauseMs = 60'000;

// Whether the thread is blocked in a futex wait, as Linux tells in /proc; nothing when it does not
// tell. A sleeping thread's only futex wait is its condition variable's: its lock is free.
std::optional<bool> BlockedInFutexWait(pid_t thread) {
  std::ifstream syscall("/proc/self/task/" + std::to_string(thread) + "/syscall");
  if (!syscall) return std::nullopt;
  long number = -1;  // a running thread's file says "running"
  syscall >> number;
  return number == SYS_futex;
}

// Returns once the thread waits in its pause: at once when /proc says so, else after a pause that
// is ample for a thread to get there.
void WaitUntilItWaits(const std::atomic<pid_t>& thread) {
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < end) {
    if (thread != 0) {
      const std::optional<bool> blocked = BlockedInFutexWait(thread);
      if (!blocked) break;
      if (*blocked) return;
    }
    std::this_thread::sleep_for(1ms);
  }
  std::this_thread::sleep_for(300ms);
}

TEST(InterruptibleClockTest, AnInterruptEndsThePauseInProgressAndEveryLaterOne) {
  InterruptibleClock clock;
  EXPECT_FALSE(clock.Interrupted());
  auto sleeping = std::async(std::launch::async, [&clock] { clock.Sleep(kLongPauseMs); });
  clock.Interrupt();
  EXPECT_EQ(sleeping.wait_for(30s), std::future_status::ready);
  EXPECT_TRUE(clock.Interrupted());
  auto later = std::async(std::launch::async, [&clock] { clock.Sleep(kLongPauseMs); });
  EXPECT_EQ(later.wait_for(30s), std::future_status::ready);
}

// The interrupt must wake a pause that is already waiting, not only one that tests the flag after
// it.
TEST(InterruptibleClockTest, AnInterruptWakesAPauseThatIsAlreadyWaiting) {
  InterruptibleClock clock;
  std::atomic<pid_t> sleeper{0};
  auto sleeping = std::async(std::launch::async, [&] {
    sleeper = ::gettid();
    clock.Sleep(kLongPauseMs);
  });
  WaitUntilItWaits(sleeper);
  clock.Interrupt();
  EXPECT_EQ(sleeping.wait_for(10s), std::future_status::ready);
}

}  // namespace
}  // namespace platform
