#include "platform/text/cp1250.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Cp1250, PolishLettersRoundTripThroughUtf8) {
  const std::string cp1250 =
      "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF";
  const std::string utf8 = "ĄĆĘŁŃÓŚŹŻąćęłńóśźż";
  EXPECT_EQ(Cp1250ToUtf8(cp1250), utf8);
  EXPECT_EQ(Utf8ToCp1250(utf8), cp1250);
}

TEST(Cp1250, UndefinedAndUnknownCharactersAreReplaced) {
  EXPECT_EQ(Cp1250ToUtf8("a\x81z"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(Utf8ToCp1250("a漢z"), "a?z");
  EXPECT_EQ(Utf8ToCp1250("a\xC3"), "a?");  // cut sequence
}

TEST(Cp1250, CaseChangesTouchAsciiLettersOnly) {
  EXPECT_EQ(UpperAscii("posNet3\xB9"), "POSNET3\xB9");
  EXPECT_EQ(LowerAscii("ABCD123456\xA5"), "abcd123456\xA5");
}

}  // namespace
}  // namespace platform
