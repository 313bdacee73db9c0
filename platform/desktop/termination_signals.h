#pragma once

#include <functional>
#include <thread>

namespace platform {

// SIGINT and SIGTERM (Ctrl+C, a service manager's stop) as an orderly shutdown.
// BlockTerminationSignals must run first in main, before any thread starts, so that every thread
// (the database client's included, which installs handlers of its own) inherits the mask; the
// signals then only reach the watcher.
void BlockTerminationSignals();

// Takes the blocked termination signals on a thread of its own. The first calls onSignal there,
// at once, even while the main thread is busy (a print job on a silent printer): the handler can
// mark the stop requested, so nothing new starts, and hand the rest of the stop to the main thread.
// A later one of either kind ends the process at once by the signal's default action, as people
// expect of a second Ctrl+C, however long the orderly stop still has to run. Two signals of one
// kind that come before the first is taken are one (the kernel keeps one of each pending). A
// signal that came before the watcher existed is taken as soon as it starts. The handler must be
// safe to call from that thread. Create and destroy on the main thread; the destructor stops and
// joins the thread, after which the signals wait unanswered: keep the watcher to the program's
// last step.
class TerminationSignalWatcher {
 public:
  explicit TerminationSignalWatcher(std::function<void()> onSignal);
  ~TerminationSignalWatcher();
  TerminationSignalWatcher(const TerminationSignalWatcher&) = delete;
  TerminationSignalWatcher& operator=(const TerminationSignalWatcher&) = delete;

 private:
  void Watch();
  void AskForStop();

  std::function<void()> onSignal_;
  int signalFd_ = -1;
  int stopFd_ = -1;
  std::thread thread_;
};

}  // namespace platform
