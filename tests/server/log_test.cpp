#include "server/log.h"

#include <gtest/gtest.h>

#include <deque>

namespace server {
namespace {

// A main thread that is busy: work handed over waits in a queue until the test lets it run, and
// Run, which must wait for it, is counted and carried out at once in queue order.
class BusyMainThread : public platform::MainThread {
 public:
  void Run(const std::function<void()>& work) override {
    ++runs;
    CarryOut();
    work();
  }
  void Post(std::function<void()> work) override { posted_.push_back(std::move(work)); }
  void CarryOut() {
    while (!posted_.empty()) {
      auto work = std::move(posted_.front());
      posted_.pop_front();
      work();
    }
  }
  int runs = 0;

 private:
  std::deque<std::function<void()>> posted_;
};

TEST(Log, LinesAreHandedOverWithoutWaitingAndKeepTheirOrderBeforeASave) {
  MemoryLogView view;
  BusyMainThread mainThread;
  std::vector<std::string> saved;
  Log log(view, mainThread, [&] { saved = view.ShownLines(); });
  log.Line("off");
  log.Always("Nas\xB3uchiwanie...");
  log.SetEnabled(true);
  log.Line("on");
  // Nothing has waited for the busy main thread yet.
  EXPECT_EQ(mainThread.runs, 0);
  EXPECT_TRUE(view.ShownLines().empty());
  // The save waits, and sees every line handed over before it.
  log.Save();
  EXPECT_EQ(mainThread.runs, 1);
  EXPECT_EQ(saved, (std::vector<std::string>{"Nas\xB3uchiwanie...", "on"}));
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
