/*
 * Decodes the integer answers of Firebird information calls, in which every length and value is
 * little-endian. InfoInteger checks the item byte and the length taken from the server before it
 * reads the value.
 */
#include "platform/firebird/info_answer.h"

#include <string>

#include "platform/firebird/database.h"

namespace platform::db::fb {
namespace {

constexpr std::size_t kHeaderLength = 3;  // item byte and two length bytes
constexpr std::size_t kMaxIntegerLength = 4;

}  // namespace

std::uint64_t LittleEndian(const char* at, std::size_t length) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < length; ++i) {
    // Byte i is shifted into bits 8*i, so the bytes 0x02 0x01 give 258.
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(at[i])) << (8 * i);
  }
  return value;
}

std::optional<std::int32_t> InfoInteger(std::string_view answer, char item) {
  if (answer.empty() || answer[0] != item) return std::nullopt;
  if (answer.size() < kHeaderLength) {
    throw DbError("The database's information answer ends inside the header of item " +
                  std::to_string(static_cast<unsigned char>(item)));
  }
  const std::size_t length = LittleEndian(answer.data() + 1, 2);
  // The header check above guarantees that answer.size() - kHeaderLength cannot wrap. An answer of
  // item, 1, 0, 3 has length 1 and yields 3.
  if (length == 0 || length > kMaxIntegerLength || length > answer.size() - kHeaderLength) {
    throw DbError("The database's information answer gives item " +
                  std::to_string(static_cast<unsigned char>(item)) + " a length of " +
                  std::to_string(length) + " bytes, which does not fit");
  }
  // A four-byte value wraps into int32 as two's complement, so the bytes FF FF FF FF yield -1.
  return static_cast<std::int32_t>(LittleEndian(answer.data() + kHeaderLength, length));
}

}  // namespace platform::db::fb
