#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace intaketest {

// A terminal on loopback TCP. Reads wait at most a generous limit, so a server that never answers
// fails the test rather than hanging it.
class TestClient {
 public:
  // host: a dotted IPv4 address (any of 127.0.0.0/8 is this machine).
  explicit TestClient(std::uint16_t port, const std::string& host = "127.0.0.1")
      : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  ~TestClient() { ::close(fd_); }
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  bool Connected() const { return connected_; }
  void Send(const std::string& text) { ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }
  // Closes the sending side: the server reads the end of the stream.
  void CloseSending() { ::shutdown(fd_, SHUT_WR); }

  // Everything the server sends until it closes the connection; `closed` tells whether it did
  // within the limit.
  std::string ReadToEnd(bool& closed, std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::string got;
    closed = false;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (!Readable(std::chrono::milliseconds(100))) continue;
      char buffer[256];
      const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) {
        closed = true;
        break;
      }
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  // The next `size` bytes the server sends (fewer when it closes first or the limit passes).
  std::string Read(std::size_t size, std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (got.size() < size && std::chrono::steady_clock::now() < end) {
      if (!Readable(std::chrono::milliseconds(100))) continue;
      char buffer[256];
      const auto n = ::recv(
          fd_, buffer, size - got.size() < sizeof buffer ? size - got.size() : sizeof buffer, 0);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  bool Readable(std::chrono::milliseconds within) const {
    pollfd fd{fd_, POLLIN, 0};
    return ::poll(&fd, 1, static_cast<int>(within.count())) > 0;
  }

 private:
  int fd_;
  bool connected_ = false;
};

}  // namespace intaketest
