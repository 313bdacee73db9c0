#include "platform/text/visible_text.h"

namespace platform {

std::string VisibleText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
      shown += '^';
      shown += static_cast<char>(byte + 0x40);
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace platform
