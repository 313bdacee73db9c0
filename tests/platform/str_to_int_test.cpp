/*
 * Checks StrToInt on signed decimal text within the 32-bit range, and the ConversionError message
 * it gives for any other text.
 */
#include "platform/text/str_to_int.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(StrToInt, ReadsSignedDecimalIntegers) {
  // The lowest value is written as an expression because 2147483648 on its own does not fit in an
  // int.
  const std::pair<const char*, std::int32_t> cases[] = {{"250", 250},
                                                        {"-5", -5},
                                                        {"+7", 7},
                                                        {"0", 0},
                                                        {"2147483647", 2147483647},
                                                        {"-2147483648", -2147483647 - 1}};
  for (const auto& [text, value] : cases) EXPECT_EQ(StrToInt(text), value) << text;
}

TEST(StrToInt, RejectsEverythingElseWithTheConversionMessage) {
  // Blanks on either side, a sign with no digits, two signs, a fraction and one past the largest
  // value are each refused.
  for (const char* text : {"abc", "1.5", "", " 5", "5 ", "2147483648", "-", "+-1", "12a"}) {
    try {
      StrToInt(text);
      ADD_FAILURE() << text;
    } catch (const ConversionError& e) {
      EXPECT_EQ(e.what(), "'" + std::string(text) + "' is not a valid integer value");
    }
  }
}

}  // namespace
}  // namespace platform
