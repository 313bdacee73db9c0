/*
 * Splits log texts into lines and stores them for the view without a window.
 */
#include "server/log_view.h"

namespace server {

std::vector<std::string> SplitLogLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  for (;;) {
    const auto end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    // Example: "a\r\nb\n" gives "a", "b" and a final empty line; a lone CR inside a line is kept.
    const bool crlf = end > start && text[end - 1] == '\r';
    lines.push_back(text.substr(start, end - start - (crlf ? 1 : 0)));
    start = end + 1;
  }
}

void MemoryLogView::AddLine(const std::string& line) {
  for (std::string& piece : SplitLogLines(line)) lines_.push_back(std::move(piece));
}

}  // namespace server
