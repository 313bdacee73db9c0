#include "server/log.h"

#include <gtest/gtest.h>

namespace server {
namespace {

// Counts the work handed to the main thread, then runs it.
class CountingMainThread : public platform::MainThread {
 public:
  void Run(const std::function<void()>& work) override {
    ++runs;
    work();
  }
  int runs = 0;
};

TEST(Log, LinesOnlyWhenEnabledAlwaysRegardlessEverythingOnTheMainThread) {
  MemoryLogView view;
  CountingMainThread mainThread;
  int saves = 0;
  Log log(view, mainThread, [&] { ++saves; });
  log.Line("off");
  log.Always("Nas\xB3uchiwanie...");
  log.SetEnabled(true);
  log.Line("on");
  log.Save();
  EXPECT_EQ(view.ShownLines(), (std::vector<std::string>{"Nas\xB3uchiwanie...", "on"}));
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(mainThread.runs, 3);
}

TEST(Log, SaveErrorPassesToTheCaller) {
  MemoryLogView view;
  platform::DirectMainThread mainThread;
  Log log(
      view, mainThread, [] { throw std::runtime_error("disk full"); }, true);
  EXPECT_THROW(log.Save(), std::runtime_error);
}

}  // namespace
}  // namespace server
