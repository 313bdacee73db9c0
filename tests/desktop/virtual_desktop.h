#pragma once

#include <QPoint>
#include <optional>
#include <ostream>
#include <string>

#include "tests/desktop/child_process.h"
#include "tests/fakes/temp_folder.h"

namespace desktop_tests {

// The window managers the tests run under, each from Debian's packages. IceWM's task bar holds a
// notification area, as Fluxbox's tool bar does; Openbox and Xfwm4 come without one, and IceWM
// can be started without its own.
enum class WindowManager { kIceWm, kIceWmWithoutNotificationArea, kOpenbox, kFluxbox, kXfwm4 };

// A name fit for a test's name.
std::string Name(WindowManager windowManager);
// How a test prints it.
inline void PrintTo(WindowManager windowManager, std::ostream* out) {
  *out << Name(windowManager);
}
bool HasNotificationArea(WindowManager windowManager);
// The programs a window manager needs that are not on PATH, in one sentence; empty when all are
// there.
std::string MissingPrograms(WindowManager windowManager);

// A virtual X server (Xvfb) with one 1280 x 1024 screen and a window manager, IceWM at first.
// Made before the QApplication: it points DISPLAY at the server and QT_QPA_PLATFORM at xcb for
// this process and the programs it starts, and leaves the D-Bus session out, so that Qt docks its
// tray icon in the window manager's notification area. The window managers keep their settings in
// a home folder of their own. Main thread only.
class VirtualDesktop {
 public:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 1024;

  // The programs this needs that are not on PATH, named in one sentence; empty when all are there.
  static std::string MissingPrograms();

  // Starts the server and IceWM; throws when the server does not start.
  VirtualDesktop();

  // Ends the running window manager and starts the one named, unless that one runs already;
  // returns once it runs, with its notification area where it has one. Throws when it does not
  // come up.
  void UseWindowManager(WindowManager windowManager);
  // Ends the window manager, and with it its notification area, or starts the same one again.
  void EndWindowManager() { windowManager_.reset(); }
  void StartWindowManager();

 private:
  fakes::TempFolder home_;
  std::optional<ChildProcess> server_;
  std::optional<ChildProcess> windowManager_;
  WindowManager kind_ = WindowManager::kIceWm;
};

// A press and release of the left mouse button at a point of the screen, as the user gives it:
// through the X server (xdotool), so that the window manager and Qt see a real click.
void ClickAt(const QPoint& global);
// A key pressed and released as the user types it (xdotool; a key name such as "Escape"): it goes
// to the window that has the keyboard focus.
void TypeKey(const std::string& key);
// The window manager's command to minimise a window (xdotool), as its title bar's button gives it.
void MinimiseByTheWindowManager(unsigned long window);
// The window manager's command to give a window the focus, as a pager or task bar asks for it.
void ActivateByTheWindowManager(unsigned long window);
// Text typed as the user types it (xdotool): it goes to the window that has the keyboard focus.
void TypeText(const std::string& text);
// The window manager's commands (wmctrl, as a pager or a title bar's button gives them) to close a
// window, to roll it up to its title bar, and to move it to another workspace (counted from 0).
void CloseByTheWindowManager(unsigned long window);
void ShadeByTheWindowManager(unsigned long window);
void MoveToWorkspaceByTheWindowManager(unsigned long window, int workspace);

}  // namespace desktop_tests
