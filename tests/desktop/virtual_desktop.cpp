/*
 * Runs an Xvfb server with one window manager at a time for the desktop tests, and drives windows
 * from outside through xdotool and wmctrl. The constructor starts Xvfb, learns its display number
 * through a pipe, points DISPLAY and Qt at it for this process and the children it starts later,
 * writes an IceWM settings file without a tray, and then starts the window manager of kind_.
 * UseWindowManager swaps managers by ending the running one and starting the next, and
 * StartWindowManager waits on the X server at each step. The free functions look up a per-kind
 * spec and turn input and window-manager commands into runs of command-line tools, throwing when a
 * tool exits non-zero.
 */
#include "tests/desktop/virtual_desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/desktop/x_display.h"

namespace desktop_tests {
namespace {

// Checked by VirtualDesktop::MissingPrograms whatever the window manager; a manager's own programs
// are checked through its spec.
constexpr std::array kPrograms = {"Xvfb", "icewm", "xdotool", "wmctrl"};
constexpr int kServerStartMs = 30000;
// Window managers on a shared machine can be slow to come up or to go.
constexpr auto kWindowManagerLimit = std::chrono::seconds(60);

// ewmhName is matched as a prefix of the name the running manager announces; notificationArea
// makes the start also wait for a notification area.
struct WindowManagerSpec {
  const char* name;
  std::vector<std::string> programs;  // what must be on PATH
  const char* ewmhName;               // how it names itself, at the start
  bool notificationArea;
};

// Every enum value returns from the switch, so the throw is reached only for a value outside the
// enum.
WindowManagerSpec Spec(WindowManager windowManager) {
  switch (windowManager) {
    case WindowManager::kIceWm:
      return {"IceWM", {"icewm"}, "IceWM", true};
    case WindowManager::kIceWmWithoutNotificationArea:
      return {"IceWMWithoutNotificationArea", {"icewm"}, "IceWM", false};
    case WindowManager::kOpenbox:
      return {"Openbox", {"openbox"}, "Openbox", false};
    case WindowManager::kFluxbox:
      return {"Fluxbox", {"fluxbox"}, "Fluxbox", true};
    case WindowManager::kXfwm4:
      // Xfwm4 reads its settings through D-Bus (xfconfd): it gets a session bus of its own.
      return {"Xfwm4", {"xfwm4", "dbus-run-session"}, "Xfwm4", false};
  }
  throw std::logic_error("unknown window manager");
}

// Returns an empty string when all are found, which callers take as nothing missing; with only
// openbox missing it gives "not on PATH: openbox (tools/packages.sh installs them)".
std::string NotOnPath(const std::vector<std::string>& programs) {
  std::string missing;
  for (const std::string& program : programs) {
    if (!OnPath(program)) missing += (missing.empty() ? "" : ", ") + program;
  }
  return missing.empty() ? "" : "not on PATH: " + missing + " (tools/packages.sh installs them)";
}

// Xvfb writes its display number to this pipe once it takes connections.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  pollfd ready{fd, POLLIN, 0};
  char c = 0;
  while (poll(&ready, 1, kServerStartMs) == 1 && read(fd, &c, 1) == 1 && c != '\n') number += c;
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  return number;
}

// Polls every 20 ms and gives up with false once 60 s have passed; a condition that already holds
// returns at once without sleeping.
template <typename Condition>
bool WaitFor(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + kWindowManagerLimit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void Run(const char* program, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  if (RunToEnd(argv) != 0) throw std::runtime_error(std::string(program) + " failed");
}

void RunXdotool(const std::vector<std::string>& arguments) {
  Run("xdotool", arguments);
}

}  // namespace

std::string Name(WindowManager windowManager) {
  return Spec(windowManager).name;
}

bool HasNotificationArea(WindowManager windowManager) {
  return Spec(windowManager).notificationArea;
}

std::string MissingPrograms(WindowManager windowManager) {
  return NotOnPath(Spec(windowManager).programs);
}

std::string VirtualDesktop::MissingPrograms() {
  return NotOnPath({kPrograms.begin(), kPrograms.end()});
}

VirtualDesktop::VirtualDesktop() {
  std::array<int, 2> pipe{};
  // O_CLOEXEC keeps the pipe out of other children; Xvfb learns the write end's number through
  // -displayfd.
  if (pipe2(pipe.data(), O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  server_.emplace(
      std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(pipe[1]), "-screen", "0",
                               std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24",
                               "-nolisten", "tcp"},
      pipe[1]);
  // With this copy of the write end closed, a Xvfb that dies before writing ends the read at once
  // instead of after the poll's timeout.
  close(pipe[1]);
  const std::string display = ReadDisplayNumber(pipe[0]);
  close(pipe[0]);
  // Set only after Xvfb is up, so XDisplay and every child started later connect to this server.
  setenv("DISPLAY", (":" + display).c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  // Children then cannot find a session bus or Wayland display of the surrounding session.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  unsetenv("WAYLAND_DISPLAY");
  // Read through -c by the kIceWmWithoutNotificationArea case below.
  std::ofstream(home_.Path() / "icewm-without-notification-area") << "TaskBarEnableSystemTray=0\n";
  StartWindowManager();
}

void VirtualDesktop::UseWindowManager(WindowManager windowManager) {
  // The same kind already running is kept; an absent window manager is started even if kind_
  // matches.
  if (windowManager == kind_ && windowManager_) return;
  EndWindowManager();
  kind_ = windowManager;
  StartWindowManager();
}

// Waits until the one before has gone (its supporting window with it) and this one has taken the
// screen, so that the next one never finds the screen taken and a test never runs under none.
void VirtualDesktop::StartWindowManager() {
  XDisplay display;
  // Connects through the DISPLAY set by the constructor; an empty announced name means no manager
  // holds the screen.
  if (!WaitFor([&] { return display.WindowManagerName().empty(); })) {
    throw std::runtime_error("the window manager before did not end");
  }
  const std::vector<std::pair<std::string, std::string>> env{{"HOME", home_.Path().string()},
                                                             {"NO_AT_BRIDGE", "1"}};
  switch (kind_) {
    case WindowManager::kIceWm:
      windowManager_.emplace(std::vector<std::string>{"icewm"}, -1, env);
      break;
    case WindowManager::kIceWmWithoutNotificationArea:
      windowManager_.emplace(
          std::vector<std::string>{"icewm", "-c",
                                   (home_.Path() / "icewm-without-notification-area").string()},
          -1, env);
      break;
    case WindowManager::kOpenbox:
      windowManager_.emplace(std::vector<std::string>{"openbox"}, -1, env);
      break;
    case WindowManager::kFluxbox:
      windowManager_.emplace(std::vector<std::string>{"fluxbox"}, -1, env);
      break;
    case WindowManager::kXfwm4:
      windowManager_.emplace(
          std::vector<std::string>{"dbus-run-session", "--", "xfwm4", "--compositor=off"}, -1, env);
      break;
  }
  const WindowManagerSpec spec = Spec(kind_);
  if (!WaitFor([&] {
        // rfind from position 0 succeeds only when the announced name begins with ewmhName.
        return display.WindowManagerName().rfind(spec.ewmhName, 0) == 0 &&
               (!spec.notificationArea || display.NotificationAreaPresent());
      })) {
    throw std::runtime_error(std::string(spec.name) + " did not come up");
  }
}

// Coordinates are on the whole screen; the pointer moves there and presses button 1 once.
void ClickAt(const QPoint& global) {
  RunXdotool({"mousemove", std::to_string(global.x()), std::to_string(global.y()), "click", "1"});
}

void TypeKey(const std::string& key) {
  RunXdotool({"key", key});
}

void TypeText(const std::string& text) {
  RunXdotool({"type", text});
}

void MinimiseByTheWindowManager(unsigned long window) {
  RunXdotool({"windowminimize", std::to_string(window)});
}

void ActivateByTheWindowManager(unsigned long window) {
  RunXdotool({"windowactivate", std::to_string(window)});
}

// -i takes the window as a number; the window manager closes it as its close box would.
void CloseByTheWindowManager(unsigned long window) {
  Run("wmctrl", {"-i", "-c", std::to_string(window)});
}

void ShadeByTheWindowManager(unsigned long window) {
  Run("wmctrl", {"-i", "-r", std::to_string(window), "-b", "add,shaded"});
}

void MoveToWorkspaceByTheWindowManager(unsigned long window, int workspace) {
  Run("wmctrl", {"-i", "-r", std::to_string(window), "-t", std::to_string(workspace)});
}

}  // namespace desktop_tests
