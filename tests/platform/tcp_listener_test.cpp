/*
 * Checks TcpListener with real loopback connections: port 0 takes a free port that BoundPort
 * reports, a closed listener's port can be bound again at once, and Listen returns false for a
 * taken port or an address it cannot bind or resolve.
 */
#include "platform/tcp/tcp_listener.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

bool Connects(std::uint16_t port) {
  // Whether a client connection to the loopback port succeeds; the socket is closed at once either
  // way.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

TEST(TcpListener, ListensOnLoopbackAndRebindsAtOnceAfterClose) {
  TcpListener listener;
  ASSERT_TRUE(listener.Listen("127.0.0.1", 0, 5));
  const auto port = listener.BoundPort();
  EXPECT_TRUE(Connects(port));  // a connection of the last run lingers in the queue
  listener.Close();
  TcpListener again;
  // A host name rather than a numeric address is resolved, and the port is taken again while the
  // earlier connection may still be queued.
  EXPECT_TRUE(again.Listen("localhost", port, 5));
  EXPECT_TRUE(Connects(port));
}

TEST(TcpListener, FailsQuietlyForForeignAddressesAndTakenPorts) {
  TcpListener first;
  // The first listener holds the port it got, so a second listener on the same port fails.
  ASSERT_TRUE(first.Listen("", 0, 5));
  TcpListener second;
  EXPECT_FALSE(second.Listen("", first.BoundPort(), 5));
  EXPECT_FALSE(second.Listen("192.0.2.1", 0, 5));  // not an address of this machine
  EXPECT_FALSE(second.Listen("no-such-host.invalid", 0, 5));
  // After its failed calls the second listener is left not listening.
  EXPECT_FALSE(second.Listening());
}

}  // namespace
}  // namespace platform
