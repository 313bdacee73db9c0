#include "server/log_view.h"

#include <gtest/gtest.h>

namespace server {
namespace {

TEST(MemoryLogView, SplitsAddedTextAtLineBreaksAndClears) {
  MemoryLogView view;
  view.AddLine("begin");
  view.AddLine("a\r\nb");
  view.AddLine("");
  // A database message joins its parts with a bare LF; a lone CR is no line break.
  view.AddLine("lock conflict\nconcurrent\r\n\nx\ry\n");
  EXPECT_EQ(view.ShownLines(), (std::vector<std::string>{"begin", "a", "b", "", "lock conflict",
                                                         "concurrent", "", "x\ry", ""}));
  view.Clear();
  EXPECT_TRUE(view.ShownLines().empty());
}

}  // namespace
}  // namespace server
