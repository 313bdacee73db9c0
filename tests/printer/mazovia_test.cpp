/*
 * Checks that ToMazovia replaces each Polish letter of the CP1250 text by its Mazovia byte and
 * leaves every other byte as it is.
 */
#include "printer/mazovia.h"

#include <gtest/gtest.h>

namespace printer {
namespace {

TEST(ToMazovia, ConvertsEveryPolishLetterAndCopiesTheRest) {
  const std::string cp1250 =
      "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF";
  const std::string mazovia =
      "\x8F\x95\x90\x9C\xA5\xA3\x98\xA0\xA1\x86\x8D\x91\x92\xA4\xA2\x9E\xA6\xA7";
  EXPECT_EQ(ToMazovia(cp1250), mazovia);
  EXPECT_EQ(ToMazovia("P\xB3"
                      "atno\x9C\xE6: "),
            "\x50\x92\x61\x74\x6E\x6F\x9E\x8D\x3A\x20");
  // Bytes outside the table pass through unchanged, high ones included.
  EXPECT_EQ(ToMazovia("abc XYZ 09 \xE4\x80"), "abc XYZ 09 \xE4\x80");
  EXPECT_EQ(ToMazovia(""), "");
}

}  // namespace
}  // namespace printer
