#include "platform/tcp/tcp_connection.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

#include "platform/tcp/stop_event.h"
#include "platform/tcp/tcp_listener.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// Listens on a loopback port and connects a client to it; the client's socket.
int ConnectToLoopback(TcpListener& listener) {
  EXPECT_TRUE(listener.Listen("127.0.0.1", 0, 5));
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(listener.BoundPort());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

std::optional<TcpConnection> AcceptPending(const TcpListener& listener, const StopEvent& never) {
  EXPECT_TRUE(listener.WaitForPending(never.Fd()));
  return listener.Accept();
}

// A connection over loopback: the test writes on the client's side and reads on the server's.
struct Loopback {
  ~Loopback() { ::close(client); }

  void Send(const std::string& bytes) const {
    EXPECT_EQ(::send(client, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  }

  StopEvent never;
  TcpListener listener;
  int client = ConnectToLoopback(listener);
  std::optional<TcpConnection> server = AcceptPending(listener, never);
};

TEST(TcpConnection, ALineOfTheBoundIsTakenHoweverItsCrLfIsSplitAndOneByteMoreIsNot) {
  constexpr std::size_t kBound = 1024;
  const struct {
    const char* name;
    std::size_t length;
    std::string first;  // sent after the line's text; the rest only once the read has waited
    std::string rest;
    LineEnd expected;
  } cases[] = {
      {"CR LF together", kBound, "\r\n", "", LineEnd::kLine},
      {"CR, then LF", kBound, "\r", "\n", LineEnd::kLine},
      {"text, then CR LF", kBound, "", "\r\n", LineEnd::kLine},
      {"one more, CR LF together", kBound + 1, "\r\n", "", LineEnd::kTooLong},
      {"one more, CR, then LF", kBound + 1, "\r", "\n", LineEnd::kTooLong},
      {"one more, then CR LF", kBound + 1, "", "\r\n", LineEnd::kTooLong},
  };
  for (const auto& c : cases) {
    Loopback loopback;
    ASSERT_TRUE(loopback.server.has_value());
    const std::string text(c.length, 'x');
    loopback.Send(text + c.first);
    LineRead got = loopback.server->ReadLine(std::chrono::steady_clock::now() + 200ms, -1, kBound);
    if (got.end == LineEnd::kTimedOut) {
      // The read waited with the line still open: the rest comes in a later receive.
      loopback.Send(c.rest);
      got = loopback.server->ReadLine(std::chrono::steady_clock::now() + 10s, -1, kBound);
    }
    EXPECT_EQ(got.end, c.expected) << c.name;
    if (c.expected == LineEnd::kLine) {
      EXPECT_TRUE(got.line == text) << c.name << ": " << got.line.size() << " bytes";
    }
  }
}

}  // namespace
}  // namespace platform
