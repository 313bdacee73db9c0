/*
 * Checks that VisibleText writes control bytes and DEL as caret pairs and passes each other byte,
 * those above 127 included, unchanged.
 */
#include "platform/text/visible_text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(VisibleText, ShowsEveryByteBelow20hAndDelInCaretNotationAndNothingElse) {
  EXPECT_EQ(VisibleText(std::string("\x00\x01\x07\x0a\x0d\x1b\x1f\x7f", 8)), "^@^A^G^J^M^[^_^?");
  EXPECT_EQ(VisibleText(" ~\x80\xb3\xa5\xff#"), " ~\x80\xb3\xa5\xff#");
}

}  // namespace
}  // namespace platform
