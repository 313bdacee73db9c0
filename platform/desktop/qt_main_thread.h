#pragma once

#include <functional>

#include "platform/desktop/main_thread.h"

namespace platform {

// Runs work on the Qt main thread (the thread of the QApplication, which must exist). From
// another thread Run posts the work to the application and blocks until the main thread has
// carried it out; Post posts it and returns at once. Both go through the application's one event
// queue, so the work of one thread keeps its order, Run and Post mixed, and work from several
// threads is carried out in the order in which it was posted; on the main thread both run the
// work directly. The main thread carries out posted work whenever its event loop runs, modal
// boxes included. Callable from any thread; holds no state of its own.
class QtMainThread final : public MainThread {
 public:
  void Run(const std::function<void()>& work) override;
  void Post(std::function<void()> work) override;

  // Runs blocking work, such as joining worker threads at shutdown, on a helper thread while the
  // main thread goes on carrying out the work that other threads hand over through Run and Post,
  // so that a worker waiting for the main thread cannot deadlock the join; work posted before the
  // blocking work ended is carried out before this returns. Timer ticks and user input wait
  // meanwhile. Main thread only; an exception of the blocking work passes to the caller.
  void RunServing(const std::function<void()>& blocking);
};

}  // namespace platform
