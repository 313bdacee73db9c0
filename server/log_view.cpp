#include "server/log_view.h"

namespace server {

void MemoryLogView::AddLine(const std::string& line) {
  std::string::size_type start = 0;
  for (;;) {
    const auto end = line.find("\r\n", start);
    if (end == std::string::npos) {
      lines_.push_back(line.substr(start));
      return;
    }
    lines_.push_back(line.substr(start, end - start));
    start = end + 2;
  }
}

}  // namespace server
