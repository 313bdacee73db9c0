/*
 * Builds at compile time a 256-entry byte map that keeps every byte except those paired in
 * kLetters, and ToMazovia passes each byte of a copy of its input through that map.
 */
#include "printer/mazovia.h"

#include <array>
#include <cstdint>

namespace printer {
namespace {

struct LetterPair {
  std::uint8_t cp1250;
  std::uint8_t mazovia;
};

constexpr LetterPair kLetters[] = {
    {0xA5, 0x8F}, {0xC6, 0x95}, {0xCA, 0x90}, {0xA3, 0x9C}, {0xD1, 0xA5}, {0xD3, 0xA3},
    {0x8C, 0x98}, {0x8F, 0xA0}, {0xAF, 0xA1}, {0xB9, 0x86}, {0xE6, 0x8D}, {0xEA, 0x91},
    {0xB3, 0x92}, {0xF1, 0xA4}, {0xF3, 0xA2}, {0x9C, 0x9E}, {0x9F, 0xA6}, {0xBF, 0xA7},
};

constexpr std::array<std::uint8_t, 256> MakeTable() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
  for (const auto& pair : kLetters) table[pair.cp1250] = pair.mazovia;
  return table;
}

constexpr auto kTable = MakeTable();

}  // namespace

std::string ToMazovia(std::string_view cp1250) {
  std::string result(cp1250);
  // The cast to uint8_t turns bytes from 80h up into indexes 128 to 255; a signed char would give
  // a negative index.
  for (char& c : result) c = static_cast<char>(kTable[static_cast<std::uint8_t>(c)]);
  return result;
}

}  // namespace printer
