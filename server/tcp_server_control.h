#pragma once

#include <optional>
#include <string>

namespace server {

// What start-up needs of the TCP request intake: open its server on the listen address (empty:
// every interface). Main thread only.
class TcpServerControl {
 public:
  virtual ~TcpServerControl() = default;
  // None when the server listens; otherwise where it could not listen and the system's reason,
  // as "ADDRESS:PORT: REASON".
  virtual std::optional<std::string> Open(const std::string& localHost) = 0;
};

}  // namespace server
