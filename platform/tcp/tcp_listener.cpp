/*
 * Opens an IPv4 listening socket and hands out accepted connections. Listen resolves the host,
 * then creates, binds and listens on a non-blocking socket, keeping the reason of any failure in
 * failure_. Accept does not block, so it is paired with WaitForPending, which returns false once
 * stopFd becomes readable. Close may be called repeatedly, and Listen calls it first, so a second
 * Listen replaces the old socket.
 */
#include "platform/tcp/tcp_listener.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/text/system_error_text.h"

namespace platform {
namespace {

bool Resolve(const std::string& host, std::uint16_t port, sockaddr_in& address) {
  address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (host.empty()) {
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    return true;
  }
  if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
  address.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  ::freeaddrinfo(found);
  return true;
}

}  // namespace

bool TcpListener::Listen(const std::string& host, std::uint16_t port, int backlog) {
  Close();
  // Cleared so that Failure() reports only this call's reason, and reads empty after a success.
  failure_.clear();
  sockaddr_in address{};
  if (!Resolve(host, port, address)) return Fail("Unknown host");
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return Fail(SystemErrorText(errno));
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, backlog) != 0) {
    // errno is saved before close, which could overwrite it.
    const int error = errno;
    ::close(fd);
    return Fail(SystemErrorText(error));
  }
  fd_ = fd;
  return true;
}

bool TcpListener::Fail(std::string reason) {
  failure_ = std::move(reason);
  return false;
}

std::uint16_t TcpListener::BoundPort() const {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

bool TcpListener::WaitForPending(int stopFd) const {
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd, POLLIN, 0}};
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    // When both are ready in the same poll, the stop descriptor wins over a pending connection.
    if (ready < 0 || (fds[1].revents & POLLIN) != 0) return false;
    if ((fds[0].revents & POLLIN) != 0) return true;
    // Without this, an error or hang-up alone on the listening socket would make poll return at
    // once on every turn of the loop.
    if (fds[0].revents != 0) return false;  // the listening socket failed
  }
}

std::optional<TcpConnection> TcpListener::Accept() const {
  // The listening socket does not block, so a connection that went away between the wait and
  // the accept costs nothing.
  const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return TcpConnection(fd);
}

void TcpListener::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace platform
