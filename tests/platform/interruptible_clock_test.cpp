#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "platform/clock/clock.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// A pause far longer than the test may take: only the interrupt can end it in time.
constexpr int kLongPauseMs = 60'000;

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

}  // namespace
}  // namespace platform
