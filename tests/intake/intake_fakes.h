#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/print_jobs.h"

namespace intaketest {

// Log lines from any thread, in the order they came.
class LineRecorder {
 public:
  void Add(const std::string& line) {
    const std::lock_guard lock(mutex_);
    lines_.push_back(line);
  }
  std::vector<std::string> Lines() const {
    const std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Fiscal receipts started by connection threads, recorded as "T orders port terminal queue
// model". While held, every receipt waits inside the job until released, as one that prints
// would. onStart runs in the job, on its thread, before it waits. Thread-safe.
class HeldPrintJobs : public server::PrintJobs {
 public:
  void WydrukFiskalny(std::int32_t OrdersId, std::int32_t PortNo, std::int32_t JobTerminal,
                      std::int32_t QueueOrder, const std::string& PrinterModel) override {
    if (onStart) onStart();
    std::unique_lock lock(mutex_);
    started_.push_back("T " + std::to_string(OrdersId) + " " + std::to_string(PortNo) + " " +
                       std::to_string(JobTerminal) + " " + std::to_string(QueueOrder) + " " +
                       PrinterModel);
    changed_.notify_all();
    changed_.wait(lock, [this] { return !held_; });
  }
  void ZamykanieDoby(std::int32_t, std::int32_t, const std::string&, std::int32_t) override {
    Unexpected();
  }
  void RaportOkresowy(std::int32_t, std::int32_t, const std::string&, const platform::db::DateTime&,
                      const platform::db::DateTime&, std::int32_t) override {
    Unexpected();
  }
  void WydrukNIEFiskalny(std::int32_t, std::int32_t, const std::string&) override { Unexpected(); }

  void Hold() {
    const std::lock_guard lock(mutex_);
    held_ = true;
  }
  void Release() {
    const std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  // Waits until `count` receipts have started; false when they have not within 20 s.
  bool WaitForStarted(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20),
                             [&] { return started_.size() >= count; });
  }
  std::vector<std::string> Started() const {
    const std::lock_guard lock(mutex_);
    return started_;
  }

  std::function<void()> onStart;  // set before the server opens

 private:
  static void Unexpected() { throw std::logic_error("the intake starts only fiscal receipts"); }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> started_;
  bool held_ = false;
};

}  // namespace intaketest
