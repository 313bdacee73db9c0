#include <cstdlib>

#include "platform/serial/serial_port.h"

namespace platform {

std::string ComDevicePath(std::uint8_t port_no) {
  const char* dir = std::getenv("FISKALNA_COM_DIR");
  if (dir != nullptr && *dir != '\0') return std::string(dir) + "/COM" + std::to_string(port_no);
  // Port 0 names no device; /dev/ttyS-1 does not exist, so the open fails as it should.
  return "/dev/ttyS" + std::to_string(static_cast<int>(port_no) - 1);
}

}  // namespace platform
