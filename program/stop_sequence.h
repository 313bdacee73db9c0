#pragma once

#include <atomic>
#include <functional>

namespace program {

// The order in which the program stops, in one place. "Zakoncz", a close request to the status
// window, SIGINT and SIGTERM all ask for it.
//
// MarkRequested may be called from any thread (the signal watcher calls it at once, while the main
// thread may still be busy in a print job): from then on the poll starts no job. Request runs the
// steps on the main thread, once:
//   1. stop the poll timer, so no tick comes any more;
//   2. stop taking requests: the TCP intake closes its listening socket and gives up the requests
//      still being read; those already answered go on;
//   3. remove the tray icon and let the events already waiting be handled (no tick among them);
//   4. quit the event loop.
// AfterEventLoop runs the last step on the main thread once the loop has ended, on every way out
// of the program:
//   5. wait for the requests in service to end (an answered request is stored and printed to its
//      end), while carrying out the work they hand to the main thread.
// The print job running when the stop is asked for ends as it would; then the program ends. The
// next SIGINT or SIGTERM, in whichever step it comes, makes the running job end at once (its
// pauses and printer waits are cut short) and the steps go on; a third ends the program at once.
class StopSequence {
 public:
  struct Steps {
    std::function<void()> stopPollTimer;
    std::function<void()> stopTakingRequests;
    std::function<void()> removeTrayIcon;
    std::function<void()> handleWaitingEvents;
    std::function<void()> quitEventLoop;
    std::function<void()> endRequestsInService;
  };

  StopSequence(std::atomic<bool>& stopRequested, Steps steps)
      : stopRequested_(stopRequested), steps_(std::move(steps)) {}

  void MarkRequested() { stopRequested_.store(true); }
  void Request();
  void AfterEventLoop();

 private:
  std::atomic<bool>& stopRequested_;
  Steps steps_;
  bool requested_ = false;
  bool ended_ = false;
};

}  // namespace program
