#include "server/log_view.h"

#include <gtest/gtest.h>

namespace server {
namespace {

TEST(MemoryLogView, SplitsAddedTextAtLineBreaksAndClears) {
  MemoryLogView view;
  view.AddLine("begin");
  view.AddLine("a\r\nb");
  view.AddLine("");
  EXPECT_EQ(view.ShownLines(), (std::vector<std::string>{"begin", "a", "b", ""}));
  view.Clear();
  EXPECT_TRUE(view.ShownLines().empty());
}

}  // namespace
}  // namespace server
