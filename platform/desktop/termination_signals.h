#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace platform {

// SIGINT and SIGTERM (Ctrl+C, a service manager's stop) as an orderly shutdown.
// BlockTerminationSignals must run first in main, before any thread starts, so that every thread
// (the database client's included, which installs handlers of its own) inherits the mask; the
// signals then only reach the watcher.
void BlockTerminationSignals();

// Takes the blocked termination signals on a thread of its own and counts the stops:
//   1. the first stop calls askForStop there, at once, even while the main thread is busy (a print
//      job on a silent printer): the handler can mark the stop requested, so nothing new starts,
//      and hand the rest of the stop to the main thread;
//   2. the second calls endRunningJob there: the handler makes the running job end at once;
//   3. a third ends the process at once by the signal's default action, however long the stop
//      still has to run.
// A stop begun otherwise ("Zakoncz", a close request to the window) counts as the first once
// NoteStopBegun says so: the next signal is then the second. Two signals of one kind that come
// before the first is taken are one (the kernel keeps one of each pending). A signal that came
// before the watcher existed is taken as soon as it starts. The handlers must be safe to call
// from that thread. Create and destroy on the main thread; NoteStopBegun may be called from any
// thread. The destructor stops and joins the thread, after which the signals wait unanswered:
// keep the watcher to the program's last step.
class TerminationSignalWatcher {
 public:
  struct Handlers {
    std::function<void()> askForStop;
    std::function<void()> endRunningJob;
  };

  explicit TerminationSignalWatcher(Handlers handlers);
  ~TerminationSignalWatcher();
  TerminationSignalWatcher(const TerminationSignalWatcher&) = delete;
  TerminationSignalWatcher& operator=(const TerminationSignalWatcher&) = delete;

  // A stop has begun without a signal; one already counted stays one.
  void NoteStopBegun();

 private:
  void Watch();
  void Take(int signalNumber);
  static void CallHandler(const std::function<void()>& handler);

  Handlers handlers_;
  std::atomic<int> stops_{0};
  int signalFd_ = -1;
  int stopFd_ = -1;
  std::thread thread_;
};

}  // namespace platform
