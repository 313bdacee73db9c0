#pragma once

#include <atomic>

namespace intake {

// Counts one connection in ClientThreadCount while its request is in service: from Begin, called
// once the request line has come, until the object is destroyed, which its owner does after it
// has closed the connection. A connection still waiting for its line does not count, so it never
// holds the queue poll. Used by the connection's own thread only; the count is atomic.
class RequestInService {
 public:
  explicit RequestInService(std::atomic<int>& count) : count_(count) {}
  ~RequestInService() {
    if (begun_) count_.fetch_sub(1);
  }
  RequestInService(const RequestInService&) = delete;
  RequestInService& operator=(const RequestInService&) = delete;

  void Begin() {
    if (begun_) return;
    begun_ = true;
    count_.fetch_add(1);
  }

 private:
  std::atomic<int>& count_;
  bool begun_ = false;
};

}  // namespace intake
