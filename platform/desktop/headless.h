#pragma once

#include <string_view>

namespace platform {

// Without a display (a service, CI) the program runs on Qt's offscreen platform. Nobody can see a
// window or close a box there, so the desktop layer writes what it would show to standard error
// instead.

// Chooses the offscreen platform when neither an X11 nor a Wayland display is named and the
// platform is not chosen already. Call before the QApplication is created.
void ChooseOffscreenWithoutDisplay();

// True on Qt's offscreen or minimal platform. Needs the QGuiApplication.
bool IsHeadless();

// Writes one line of Windows-1250 text to standard error in UTF-8; CR LF and lone CRs in the text
// become line feeds. Safe from any thread: each call writes whole lines. A line that cannot be
// written (nobody reads standard error any more) is dropped.
void WriteStandardErrorLine(std::string_view cp1250);

}  // namespace platform
