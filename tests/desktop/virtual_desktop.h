#pragma once

#include <QPoint>
#include <optional>
#include <string>

#include "tests/desktop/child_process.h"

namespace desktop_tests {

// A virtual X server (Xvfb) with one 1280 x 1024 screen and the window manager IceWM, whose task
// bar holds a notification area. Made before the QApplication: it points DISPLAY at the server
// and QT_QPA_PLATFORM at xcb for this process and the programs it starts, and leaves the D-Bus
// session out, so that Qt docks its tray icon in IceWM's notification area. Main thread only.
class VirtualDesktop {
 public:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 1024;

  // The programs this needs that are not on PATH, named in one sentence; empty when all are there.
  static std::string MissingPrograms();

  // Starts the server and the window manager; throws when the server does not start.
  VirtualDesktop();

  // Ends the window manager, and with it the notification area, or starts it again.
  void EndWindowManager() { windowManager_.reset(); }
  void StartWindowManager();

 private:
  std::optional<ChildProcess> server_;
  std::optional<ChildProcess> windowManager_;
};

// A press and release of the left mouse button at a point of the screen, as the user gives it:
// through the X server (xdotool), so that the window manager and Qt see a real click.
void ClickAt(const QPoint& global);

}  // namespace desktop_tests
