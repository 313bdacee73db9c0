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

// A log on a busy main thread whose save records what it would write.
struct LogOnABusyMainThread {
  MemoryLogView view;
  BusyMainThread mainThread;
  std::vector<std::vector<std::string>> saved;
  Log log{view, mainThread, [this] {
            saved.push_back(view.ShownLines());
            view.Clear();
          }};
};

TEST(Log, LinesAndSavesAreHandedOverWithoutWaitingAndKeepTheirOrder) {
  LogOnABusyMainThread f;
  auto& [view, mainThread, saved, log] = f;
  log.Line("off");
  log.Always("Nas\xB3uchiwanie...");
  log.SetEnabled(true);
  log.Line("on");
  log.Save();
  log.Line("after");
  // Nothing has waited for the busy main thread.
  EXPECT_EQ(mainThread.runs, 0);
  EXPECT_TRUE(view.ShownLines().empty());
  mainThread.CarryOut();
  EXPECT_EQ(saved, (std::vector<std::vector<std::string>>{{"Nas\xB3uchiwanie...", "on"}}));
  EXPECT_EQ(view.ShownLines(), (std::vector<std::string>{"after"}));
}

// What someone must do by hand reaches the file with logging off too, saved with the line itself.
TEST(Log, AnUrgentLineIsSavedAtOnceWhateverTheSetting) {
  LogOnABusyMainThread f;
  auto& [view, mainThread, saved, log] = f;
  log.Line("not logged");
  log.Urgent("NIEZAPISANE ZLECENIE: POSNET#1#1 - nieudane dodanie");
  EXPECT_TRUE(saved.empty());
  mainThread.CarryOut();
  EXPECT_EQ(saved, (std::vector<std::vector<std::string>>{
                       {"NIEZAPISANE ZLECENIE: POSNET#1#1 - nieudane dodanie"}}));
}

TEST(Log, ASaveErrorIsReportedOnTheMainThreadAndTheLinesStay) {
  MemoryLogView view;
  platform::DirectMainThread mainThread;
  std::vector<std::string> reported;
  Log log(
      view, mainThread, [] { throw std::runtime_error("disk full"); }, true,
      [&](const std::string& error) { reported.push_back(error); });
  log.Urgent("NIEUDANE KSIEGOWANIE zamowienia 1");
  log.Save();
  EXPECT_EQ(reported, (std::vector<std::string>{"disk full", "disk full"}));
  EXPECT_EQ(view.ShownLines(), (std::vector<std::string>{"NIEUDANE KSIEGOWANIE zamowienia 1"}));
}

}  // namespace
}  // namespace server
