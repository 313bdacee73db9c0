#pragma once

#include <chrono>

namespace platform {

// A flag that threads waiting on sockets can watch with poll(2): once Set, its descriptor stays
// readable until Reset. Owns an eventfd; closes it when destroyed. Set and Fd may be called from
// any thread; Reset only while no thread waits on it.
class StopEvent {
 public:
  StopEvent();
  ~StopEvent();
  StopEvent(const StopEvent&) = delete;
  StopEvent& operator=(const StopEvent&) = delete;

  void Set();
  void Reset();
  // Waits until Set or the time has passed; true when set.
  bool WaitFor(std::chrono::milliseconds time) const;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace platform
