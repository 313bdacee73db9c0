/*
 * Picks Qt's offscreen platform when no display is named, recognises headless platforms by name,
 * and writes Windows-1250 text to standard error as UTF-8, one whole line per call under one
 * mutex.
 */
#include "platform/desktop/headless.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/text/cp1250.h"

namespace platform {
namespace {

// An empty value counts as unset, so an empty DISPLAY still lets offscreen be chosen.
bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

std::string WithLineFeeds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR before an LF is dropped and a lone CR becomes LF: "a\r\nb\rc" gives "a\nb\nc".
    if (text[i] != '\r') {
      out += text[i];
    } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
      out += '\n';
    }
  }
  return out;
}

}  // namespace

void ChooseOffscreenWithoutDisplay() {
  if (!IsSet("QT_QPA_PLATFORM") && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
}

bool IsHeadless() {
  const QString name = QGuiApplication::platformName();
  return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

void WriteStandardErrorLine(std::string_view cp1250) {
  static std::mutex mutex;
  const std::string line = Cp1250ToUtf8(WithLineFeeds(cp1250)) + "\n";
  const std::lock_guard lock(mutex);
  // A standard error that nobody reads any more (a closed pipe) drops the line; the next line is
  // tried again.
  if (std::fwrite(line.data(), 1, line.size(), stderr) != line.size() || std::fflush(stderr) != 0) {
    std::clearerr(stderr);
  }
}

}  // namespace platform
