#include "platform/text/visible_text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(VisibleText, ShowsEveryByteBelow20hInCaretNotationAndNothingElse) {
  EXPECT_EQ(VisibleText(std::string("\x00\x01\x07\x0a\x0d\x1b\x1f", 7)), "^@^A^G^J^M^[^_");
  EXPECT_EQ(VisibleText(" ~\x7f\xb3\xa5#"), " ~\x7f\xb3\xa5#");
}

}  // namespace
}  // namespace platform
