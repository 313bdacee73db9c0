/*
 * Checks the Windows-1250 text helpers: conversion to and from UTF-8, what stands in for bytes and
 * characters with no counterpart on the other side, how strict the UTF-8 decoder is, and case
 * changes that leave everything but ASCII letters alone.
 */
#include "platform/text/cp1250.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Cp1250, PolishLettersRoundTripThroughUtf8) {
  // Eighteen single bytes, one for each letter of the UTF-8 string below and in the same order, so
  // each direction of the round trip is checked against the other.
  const std::string cp1250 =
      "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF";
  const std::string utf8 = "ĄĆĘŁŃÓŚŹŻąćęłńóśźż";
  EXPECT_EQ(Cp1250ToUtf8(cp1250), utf8);
  EXPECT_EQ(Utf8ToCp1250(utf8), cp1250);
}

TEST(Cp1250, UndefinedAndUnknownCharactersAreReplaced) {
  // A byte the code page leaves undefined becomes a three-byte UTF-8 sequence, while a character
  // the code page lacks becomes one question mark; the letters on both sides come through in
  // either direction.
  EXPECT_EQ(Cp1250ToUtf8("a\x81z"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(Utf8ToCp1250("a漢z"), "a?z");
  EXPECT_EQ(Utf8ToCp1250("a\xC3"), "a?");  // cut sequence
}

// Each case stands between "a" and "z", which must come through: decoding goes on after it.
TEST(Cp1250, OnlyWellFormedUtf8IsDecoded) {
  const struct {
    const char* name;
    const char* utf8;
    const char* cp1250;
  } cases[] = {
      {"lowest two-byte form", "\xC2\xA0", "\xA0"},
      {"three-byte form", "\xE2\x82\xAC", "\x80"},
      {"lowest three-byte form, not in the code page", "\xE0\xA0\x80", "?"},
      {"last before the surrogates", "\xED\x9F\xBF", "?"},
      {"lowest four-byte form", "\xF0\x90\x80\x80", "?"},
      {"highest code point", "\xF4\x8F\xBF\xBF", "?"},
      {"overlong A", "\xC1\x81", "??"},
      {"overlong NUL", "\xC0\x80", "??"},
      {"overlong slash in three bytes", "\xE0\x80\xAF", "???"},
      {"overlong U+FFFF in four bytes", "\xF0\x8F\xBF\xBF", "????"},
      {"lead F5", "\xF5\x80\x80\x80", "????"},
      {"lead FF", "\xFF", "?"},
      {"lone continuation byte", "\x80", "?"},
      {"first surrogate", "\xED\xA0\x80", "???"},
      {"last surrogate", "\xED\xBF\xBF", "???"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"cut before an ASCII letter", "\xE2\x82", "?"},
  };
  for (const auto& c : cases) {
    // A well-formed character outside the code page costs one question mark and an ill-formed
    // sequence one per byte it spans, as in the overlong two-byte form giving two, except a cut
    // sequence, which costs one.
    EXPECT_EQ(Utf8ToCp1250(std::string("a") + c.utf8 + "z"), std::string("a") + c.cp1250 + "z")
        << c.name;
  }
}

TEST(Cp1250, CaseChangesTouchAsciiLettersOnly) {
  // Digits and bytes above 127 stay as they are; only a to z and A to Z change.
  EXPECT_EQ(UpperAscii("posNet3\xB9"), "POSNET3\xB9");
  EXPECT_EQ(LowerAscii("ABCD123456\xA5"), "abcd123456\xA5");
}

}  // namespace
}  // namespace platform
