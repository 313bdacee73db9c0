#pragma once

#include <functional>

namespace platform {

// Runs work on the main thread, which owns the windows, the log view and the main database
// connection. Run blocks until the work has been done; Post hands the work over and returns at
// once. Called on the main thread, both run the work directly. Work handed over by one thread,
// through Run and Post alike, is carried out in the order in which it was handed over; work of
// several threads in the order in which it reached the main thread. An exception thrown by work
// is passed back to the caller of Run; one thrown by posted work is dropped, as nobody waits for
// it.
class MainThread {
 public:
  virtual ~MainThread() = default;
  virtual void Run(const std::function<void()>& work) = 0;
  virtual void Post(std::function<void()> work) = 0;
};

// For code that has no other threads (unit tests, tools): runs the work at once.
class DirectMainThread final : public MainThread {
 public:
  void Run(const std::function<void()>& work) override { work(); }
  void Post(std::function<void()> work) override {
    try {
      work();
    } catch (...) {
      // Posted work has nobody to pass its error to.
    }
  }
};

}  // namespace platform
