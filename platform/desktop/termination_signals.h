#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform {

// SIGINT and SIGTERM (Ctrl+C, a service manager's stop) as an orderly shutdown.
// BlockTerminationSignals must run first in main, before any thread starts, so that every thread
// (the database client's included, which installs handlers of its own) inherits the mask; the
// signals then only reach the watcher, which calls its handler on the main thread from the event
// loop. Main thread only.
void BlockTerminationSignals();

class TerminationSignalWatcher {
 public:
  explicit TerminationSignalWatcher(std::function<void()> onSignal);
  ~TerminationSignalWatcher();
  TerminationSignalWatcher(const TerminationSignalWatcher&) = delete;
  TerminationSignalWatcher& operator=(const TerminationSignalWatcher&) = delete;

 private:
  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace platform
