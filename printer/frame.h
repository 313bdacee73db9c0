#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace printer {

// A printer command body: the characters before the first zero byte, at most 250 of them; the
// frame writer takes at most kMaxBodyLength.
using TCommandText = std::string;

inline constexpr std::size_t kMaxBodyLength = 248;
inline constexpr char kStx = '\x02';
inline constexpr char kEtx = '\x03';
inline constexpr char kDle = '\x10';
inline constexpr char kEnq = '\x05';

// High and low bytes of the lookup table of the CRC-16 with polynomial 1021h, not reflected.
extern const std::array<std::uint8_t, 256> CrcTableHi;
extern const std::array<std::uint8_t, 256> CrcTableLo;

// The body proper: the characters before the first zero byte.
std::string_view BodyOf(std::string_view command);

// CRC-16/XMODEM of the body as uppercase hexadecimal text, at least two digits, never widened
// to four ("00", "44", "D60", "31C3").
std::string FrameCrc(std::string_view body);

// STX, body, "#", check text, ETX.
std::string BuildFrame(std::string_view body);

// A frame as read from the port: the body, and whether its check text matched the CRC of every
// byte of the body (a zero byte does not end a received body).
struct ReceivedFrame {
  std::string body;
  bool check_ok = false;
};

// Splits what stood between STX and ETX at its last "#" into body and check text.
ReceivedFrame ParseFrameContent(std::string_view content);

// 32 characters "0"/"1", most significant bit first: character k (from 1) holds bit 32 - k.
std::string IntToBin32(std::int32_t value);

}  // namespace printer
