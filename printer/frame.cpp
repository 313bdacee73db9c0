/*
 * Frames printer command bodies and checks received ones with a CRC-16 of polynomial 1021h and
 * initial value 0, computed a byte at a time from two tables holding the high and low bytes of
 * each entry. BuildFrame cuts the body at its first zero byte, then adds "#", the check text and
 * the STX and ETX around it. ParseFrameContent splits received content at its last "#" and
 * compares the tail with the CRC of the whole body.
 */
#include "printer/frame.h"

namespace printer {
namespace {

// The index enters as the high byte and is shifted through eight steps of the polynomial, giving
// the CRC of that single byte.
constexpr std::uint16_t CrcTableEntry(unsigned index) {
  std::uint16_t reg = static_cast<std::uint16_t>(index << 8);
  for (int step = 0; step < 8; ++step) {
    reg = (reg & 0x8000) ? static_cast<std::uint16_t>((reg << 1) ^ 0x1021)
                         : static_cast<std::uint16_t>(reg << 1);
  }
  return reg;
}

constexpr std::array<std::uint8_t, 256> MakeTableHalf(bool high) {
  std::array<std::uint8_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t entry = CrcTableEntry(i);
    table[i] = static_cast<std::uint8_t>(high ? entry >> 8 : entry & 0xFF);
  }
  return table;
}

}  // namespace

const std::array<std::uint8_t, 256> CrcTableHi = MakeTableHalf(true);
const std::array<std::uint8_t, 256> CrcTableLo = MakeTableHalf(false);

std::string_view BodyOf(std::string_view command) {
  return command.substr(0, command.find('\0'));
}

namespace {

// The check text of every byte given, zero bytes included.
std::string CrcText(std::string_view bytes) {
  std::uint8_t hi = 0;
  std::uint8_t lo = 0;
  for (char c : bytes) {
    // Each byte is combined with the high register byte; the table then gives the new pair, with
    // the old low byte moving up into the high position.
    std::uint8_t index = hi ^ static_cast<std::uint8_t>(c);
    hi = CrcTableHi[index] ^ lo;
    lo = CrcTableLo[index];
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  unsigned crc = (hi << 8) | lo;
  std::string text;
  for (int shift = 12; shift >= 0; shift -= 4) {
    unsigned digit = (crc >> shift) & 0xF;
    // Leading zero digits are dropped down to two places: 0D60h gives "D60", 0044h gives "44", and
    // 0 gives "00".
    if (digit != 0 || !text.empty() || shift <= 4) text += kHex[digit];
  }
  return text;
}

}  // namespace

std::string FrameCrc(std::string_view body) {
  return CrcText(BodyOf(body));
}

std::string BuildFrame(std::string_view body) {
  body = BodyOf(body);
  std::string frame;
  frame.reserve(body.size() + 7);
  frame += kStx;
  frame += body;
  frame += '#';
  frame += FrameCrc(body);
  frame += kEtx;
  return frame;
}

ReceivedFrame ParseFrameContent(std::string_view content) {
  std::size_t hash = content.rfind('#');
  if (hash == std::string_view::npos) return {std::string(content), false};
  std::string_view body = content.substr(0, hash);
  // What the printer sent is checked whole: the zero byte ends only the bodies that we send.
  return {std::string(body), content.substr(hash + 1) == CrcText(body)};
}

std::string IntToBin32(std::int32_t value) {
  auto bits = static_cast<std::uint32_t>(value);
  std::string text(32, '0');
  for (int k = 0; k < 32; ++k) {
    // Example: -1 gives 32 ones, and 5 gives 29 zeros followed by "101".
    if (bits & (1u << (31 - k))) text[k] = '1';
  }
  return text;
}

}  // namespace printer
