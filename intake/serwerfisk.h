#pragma once

#include <cstdint>
#include <string>

#include "platform/tcp/tcp_listener.h"
#include "server/tcp_server_control.h"

namespace intake {

// The TCP request intake's server TcpServer on port 31411. Opening binds the listen address (empty:
// every interface) and listens with a backlog of 5; a failure is not reported and the server then
// takes no connections. Main thread only.
class Tserwerfiskf : public server::TcpServerControl {
 public:
  static constexpr std::uint16_t kLocalPort = 31411;
  static constexpr int kBacklog = 5;

  explicit Tserwerfiskf(std::uint16_t port = kLocalPort) : port_(port) {}
  void Open(const std::string& localHost) override;
  bool Listening() const { return listener_.Listening(); }
  std::uint16_t BoundPort() const { return listener_.BoundPort(); }

 private:
  std::uint16_t port_;
  platform::TcpListener listener_;
};

}  // namespace intake
