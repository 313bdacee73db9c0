#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/tcp/tcp_connection.h"

namespace platform {

// A listening TCP socket. Listen binds to the given host (a dotted address is used as it stands,
// a host name is looked up, empty means every interface) and port with SO_REUSEADDR, so that a
// restart binds while connections of the last run linger, and listens with the given backlog.
// Owns its socket; closes it when destroyed. Not thread-safe: Listen and Close on one thread while
// no other thread waits; WaitForPending and Accept from one thread at a time.
class TcpListener {
 public:
  TcpListener() = default;
  ~TcpListener() { Close(); }
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // False when the address cannot be resolved, bound or listened on; Failure() then tells why.
  bool Listen(const std::string& host, std::uint16_t port, int backlog);
  // The system's reason (plain ASCII) of the last Listen that failed.
  const std::string& Failure() const { return failure_; }
  bool Listening() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  // The port actually bound (useful when 0 was asked for).
  std::uint16_t BoundPort() const;
  // Waits without a time-out until a connection is pending (true) or stopFd becomes readable
  // (false).
  bool WaitForPending(int stopFd) const;
  // Takes the next pending connection; none when there is none (it may have gone again).
  std::optional<TcpConnection> Accept() const;
  void Close();

 private:
  bool Fail(std::string reason);

  int fd_ = -1;
  std::string failure_;
};

}  // namespace platform
