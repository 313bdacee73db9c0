#include "server/log.h"

#include <exception>

namespace server {

void Log::Line(const std::string& text) {
  if (enabled_) Always(text);
}

void Log::Always(const std::string& text) {
  mainThread_.Post([&view = view_, text] { view.AddLine(text); });
}

void Log::Urgent(const std::string& text) {
  // One piece of work, so that no save of another thread comes between the line and its save.
  mainThread_.Post([this, text] {
    view_.AddLine(text);
    SaveNow();
  });
}

void Log::Save() {
  mainThread_.Post([this] { SaveNow(); });
}

// On the main thread. The save keeps the view's lines when it fails, so the next save writes them.
void Log::SaveNow() const {
  try {
    save_();
  } catch (const std::exception& error) {
    if (saveFailed_) saveFailed_(error.what());
  }
}

}  // namespace server
