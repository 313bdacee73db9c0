#pragma once

#include <functional>

namespace platform {

// Runs work on the main thread, which owns the windows, the log view and the main database
// connection. Run blocks until the work has been done; called on the main thread it runs the work
// directly. Work is carried out in the order in which it was handed over. An exception thrown by
// the work is passed back to the caller of Run.
class MainThread {
 public:
  virtual ~MainThread() = default;
  virtual void Run(const std::function<void()>& work) = 0;
};

// For code that has no other threads (unit tests, tools): runs the work at once.
class DirectMainThread final : public MainThread {
 public:
  void Run(const std::function<void()>& work) override { work(); }
};

}  // namespace platform
