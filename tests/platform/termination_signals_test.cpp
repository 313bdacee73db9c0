#include "platform/desktop/termination_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
namespace {

using namespace std::chrono_literals;

// What the watcher's handlers were called for, in order; filled on the watcher's thread.
class Calls {
 public:
  void Add(const char* call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    added_.notify_all();
  }
  // Waits, with a generous bound, until there are n calls.
  bool WaitFor(std::size_t n) {
    std::unique_lock lock(mutex_);
    return added_.wait_for(lock, 30s, [&] { return calls_.size() >= n; });
  }
  std::vector<std::string> Taken() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable added_;
  std::vector<std::string> calls_;
};

// The steps, in order: 'S' sends a stop signal to this process and waits until the watcher has
// taken it (two of one kind would otherwise be one), 'N' notes a stop begun without a signal. A
// third stop would end the test process: no case goes that far.
TEST(TerminationSignalWatcherTest, CountsTheStopsAStopBegunWithoutASignalIncluded) {
  const struct {
    const char* steps;
    std::vector<std::string> calls;
  } cases[] = {
      {"SS", {"stop", "end job"}},
      {"NS", {"end job"}},           // "Zakoncz" or a close request, then a signal
      {"SNS", {"stop", "end job"}},  // the stop a signal began is noted once more: still one
      {"NNS", {"end job"}},
  };
  BlockTerminationSignals();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    Calls calls;
    TerminationSignalWatcher watcher(
        {[&calls] { calls.Add("stop"); }, [&calls] { calls.Add("end job"); }});
    std::size_t signals = 0;
    for (const char* step = c.steps; *step != '\0'; ++step) {
      if (*step == 'N') {
        watcher.NoteStopBegun();
        continue;
      }
      ::kill(::getpid(), signals % 2 == 0 ? SIGTERM : SIGINT);
      ASSERT_TRUE(calls.WaitFor(++signals));
    }
    EXPECT_EQ(calls.Taken(), c.calls);
  }
}

}  // namespace
}  // namespace platform
