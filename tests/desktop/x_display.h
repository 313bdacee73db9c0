#pragma once

#include <sys/types.h>

#include <QRect>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace desktop_tests {

// The X server of the virtual desktop as the window manager, its task bar and other programs see
// it: windows, their properties and the window manager's own lists, read through a connection of
// its own to $DISPLAY. Main thread only.
class XDisplay {
 public:
  using Window = std::uint32_t;

  // Throws when the display cannot be reached.
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // The viewable windows anywhere in the tree whose _NET_WM_PID is pid.
  std::vector<Window> ViewableWindowsOf(pid_t pid);
  // The window's title (_NET_WM_NAME, else WM_NAME).
  std::string Name(Window window);
  QRect Geometry(Window window);  // in screen coordinates
  bool OverrideRedirect(Window window);
  // The names of the atoms a property holds (_NET_WM_STATE, _NET_WM_WINDOW_TYPE); empty when the
  // window has none.
  std::vector<std::string> AtomNames(Window window, const char* property);
  bool HasProperty(Window window, const char* property);
  // The managed windows as the window manager lists them for task bars and pagers
  // (_NET_CLIENT_LIST of the root window).
  std::vector<Window> ClientList();
  // The window that has the focus as the window manager says (_NET_ACTIVE_WINDOW), or 0.
  Window ActiveWindow();
  pid_t Pid(Window window);
  // Whether the window and every window above it in the tree are mapped: a window that the window
  // manager has hidden (minimised, on another workspace, or with its frame rolled up) is not.
  bool Viewable(Window window);
  // The workspace shown (_NET_CURRENT_DESKTOP of the root window), and the one a window is on
  // (_NET_WM_DESKTOP; kAllWorkspaces for a window on every one); none when not set.
  static constexpr std::uint32_t kAllWorkspaces = 0xFFFFFFFF;
  std::optional<std::uint32_t> CurrentWorkspace();
  std::optional<std::uint32_t> Workspace(Window window);
  // The name of the running EWMH window manager (_NET_SUPPORTING_WM_CHECK), empty when none.
  std::string WindowManagerName();
  // Whether a notification area takes icons (the owner of the selection _NET_SYSTEM_TRAY_S0).
  bool NotificationAreaPresent();

 private:
  std::uint32_t Atom(const char* name);
  std::vector<std::uint32_t> Cardinals(Window window, const char* property);
  std::optional<std::uint32_t> Cardinal(Window window, const char* property);
  std::string Text(Window window, const char* property);
  void AddViewable(Window window, pid_t pid, std::vector<Window>& found);

  xcb_connection_t* connection_ = nullptr;
  Window root_ = 0;
};

}  // namespace desktop_tests
