/*
 * Builds printer command bodies: control bytes in values become blanks, and BoundedBody trims only
 * the value, so head and tail stay whole.
 */
#include "printer/command_text.h"

namespace printer {

std::string FieldValue(std::string_view value) {
  std::string result(value);
  for (char& c : result) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return result;
}

TCommandText BoundedBody(const std::string& head, std::string value, const std::string& tail) {
  std::size_t fixed = head.size() + tail.size();
  std::size_t room = fixed < kMaxBodyLength ? kMaxBodyLength - fixed : 0;
  if (value.size() > room) value.resize(room);
  return head + value + tail;
}

}  // namespace printer
