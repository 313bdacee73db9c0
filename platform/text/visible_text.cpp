#include "platform/text/visible_text.h"

namespace platform {
namespace {

constexpr unsigned char kDel = 0x7F;

}  // namespace

std::string VisibleText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == kDel) {
      shown += '^';
      shown += static_cast<char>(byte ^ 0x40);  // 00h to 1Fh as "@" to "_", DEL as "?"
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace platform
