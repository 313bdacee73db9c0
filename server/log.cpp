#include "server/log.h"

namespace server {

void Log::Line(const std::string& text) {
  if (enabled_) Always(text);
}

void Log::Always(const std::string& text) {
  mainThread_.Run([&] { view_.AddLine(text); });
}

void Log::Save() {
  mainThread_.Run(save_);
}

}  // namespace server
