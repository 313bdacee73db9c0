#include "platform/text/cp1250.h"

#include <array>
#include <cstdint>
#include <optional>

namespace platform {
namespace {

// Unicode code points of the bytes 80h to FFh; 0 marks a byte that the code page leaves undefined.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021, 0x0000, 0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char ToCp1250(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  for (std::size_t i = 0; i < kHighHalf.size(); ++i) {
    if (kHighHalf[i] != 0 && kHighHalf[i] == c) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// A byte that begins a well-formed UTF-8 sequence: how many bytes follow it, and the range of
// the first of them (the others are 80h to BFh). The narrower ranges leave out overlong forms
// (shorter forms written long: E0 below A0, F0 below 90), surrogates (ED above 9F) and code
// points beyond 10FFFFh (F4 above 8F).
struct LeadByte {
  int following;
  std::uint8_t lowest;
  std::uint8_t highest;
};

// None for a byte that begins no well-formed sequence: a continuation byte, C0 and C1 (whose
// two-byte forms are all overlong) and F5 to FF (beyond 10FFFFh).
std::optional<LeadByte> LeadOf(std::uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return LeadByte{1, 0x80, 0xBF};
  if (byte == 0xE0) return LeadByte{2, 0xA0, 0xBF};
  if (byte == 0xED) return LeadByte{2, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return LeadByte{2, 0x80, 0xBF};
  if (byte == 0xF0) return LeadByte{3, 0x90, 0xBF};
  if (byte == 0xF4) return LeadByte{3, 0x80, 0x8F};
  if (byte >= 0xF1 && byte <= 0xF3) return LeadByte{3, 0x80, 0xBF};
  return std::nullopt;
}

// Decodes one UTF-8 sequence at text[i]; advances i. Malformed input gives U+FFFD, once for the
// longest start of a well-formed sequence (so "E2 82" before "z" is one U+FFFD, and "C0 80" two):
// the decoding goes on at the first byte that does not fit.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  const auto first = static_cast<std::uint8_t>(text[i++]);
  if (first < 0x80) return first;
  const std::optional<LeadByte> lead = LeadOf(first);
  if (!lead) return 0xFFFD;
  char32_t c = first & (0x3F >> lead->following);
  std::uint8_t lowest = lead->lowest;
  std::uint8_t highest = lead->highest;
  for (int k = 0; k < lead->following; ++k) {
    if (i >= text.size()) return 0xFFFD;
    const auto next = static_cast<std::uint8_t>(text[i]);
    if (next < lowest || next > highest) return 0xFFFD;
    c = (c << 6) | (next & 0x3F);
    ++i;
    lowest = 0x80;
    highest = 0xBF;
  }
  return c;
}

}  // namespace

std::string Cp1250ToUtf8(std::string_view cp1250) {
  std::string out;
  out.reserve(cp1250.size() * 2);
  for (const char ch : cp1250) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (b < 0x80) {
      out += ch;
    } else {
      const char16_t c = kHighHalf[b - 0x80];
      AppendUtf8(out, c == 0 ? char32_t{0xFFFD} : char32_t{c});
    }
  }
  return out;
}

std::string Utf8ToCp1250(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) out += ToCp1250(NextCodePoint(utf8, i));
  return out;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace platform
