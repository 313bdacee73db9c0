#include "server/log.h"

namespace server {

void Log::Line(const std::string& text) {
  if (enabled_) Always(text);
}

void Log::Always(const std::string& text) {
  mainThread_.Post([&view = view_, text] { view.AddLine(text); });
}

void Log::Save() {
  mainThread_.Run(save_);
}

}  // namespace server
