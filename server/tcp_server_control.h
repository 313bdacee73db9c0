#pragma once

#include <string>

namespace server {

// What start-up needs of the TCP request intake: open its server on the listen address (empty:
// every interface). A server that cannot bind or listen reports nothing. Main thread only.
class TcpServerControl {
 public:
  virtual ~TcpServerControl() = default;
  virtual void Open(const std::string& localHost) = 0;
};

}  // namespace server
