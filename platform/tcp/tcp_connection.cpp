#include "platform/tcp/tcp_connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {
namespace {

int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return 0;
  return left.count() > 60'000 ? 60'000 : static_cast<int>(left.count());
}

}  // namespace

TcpConnection::TcpConnection(TcpConnection&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      pending_(std::move(other.pending_)),
      peerClosed_(other.peerClosed_) {}

LineRead TcpConnection::ReadLine(std::chrono::steady_clock::time_point deadline, int stopFd,
                                 std::size_t maxLength) {
  for (;;) {
    const auto end = pending_.find("\r\n");
    // A line is too long however it ends: found at once in a large receive, or still open. A CR
    // at the end of an open line may be the first half of its CR LF, so it is not counted.
    const std::size_t length =
        end != std::string::npos ? end : pending_.size() - (pending_.ends_with('\r') ? 1 : 0);
    if (length > maxLength) return {{}, LineEnd::kTooLong};
    if (end != std::string::npos) {
      LineRead read{pending_.substr(0, end), LineEnd::kLine};
      pending_.erase(0, end + 2);
      return read;
    }
    if (peerClosed_) return {std::exchange(pending_, {}), LineEnd::kPeerClosed};
    switch (WaitReadable(deadline, stopFd)) {
      case Wait::kTimedOut:
        return {{}, LineEnd::kTimedOut};
      case Wait::kStopped:
        return {{}, LineEnd::kStopped};
      case Wait::kReadable:
        Receive();
        break;
    }
  }
}

TcpConnection::Wait TcpConnection::WaitReadable(std::chrono::steady_clock::time_point deadline,
                                                int stopFd) const {
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd, POLLIN, 0}};
    const int ready = ::poll(fds, stopFd >= 0 ? 2 : 1, MillisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Wait::kReadable;  // the receive then sees the failure
    if (stopFd >= 0 && (fds[1].revents & POLLIN) != 0) return Wait::kStopped;
    if (fds[0].revents != 0) return Wait::kReadable;
    if (std::chrono::steady_clock::now() >= deadline) return Wait::kTimedOut;
  }
}

void TcpConnection::Receive() {
  char chunk[kReceiveChunk];
  ssize_t got;
  do {
    got = ::recv(fd_, chunk, sizeof chunk, 0);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    peerClosed_ = true;
    return;
  }
  pending_.append(chunk, static_cast<std::size_t>(got));
}

void TcpConnection::SendLine(const std::string& text) {
  const std::string line = text + "\r\n";
  [[maybe_unused]] const auto sent = ::send(fd_, line.data(), line.size(), MSG_NOSIGNAL);
}

void TcpConnection::Close() {
  if (fd_ < 0) return;
  // Whatever the peer sent and nobody read is taken off first, so that closing ends the
  // connection with FIN rather than a reset that could cost the peer an answer not yet read.
  char drain[kReceiveChunk];
  for (int i = 0; i < 64 && ::recv(fd_, drain, sizeof drain, MSG_DONTWAIT) > 0; ++i) {
  }
  ::shutdown(fd_, SHUT_RDWR);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace platform
