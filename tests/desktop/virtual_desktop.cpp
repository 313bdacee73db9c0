#include "tests/desktop/virtual_desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <stdexcept>

namespace desktop_tests {
namespace {

constexpr std::array kPrograms = {"Xvfb", "icewm", "xdotool"};
constexpr int kServerStartMs = 30000;

// Xvfb writes its display number to this pipe once it takes connections.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  pollfd ready{fd, POLLIN, 0};
  char c = 0;
  while (poll(&ready, 1, kServerStartMs) == 1 && read(fd, &c, 1) == 1 && c != '\n') number += c;
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  return number;
}

}  // namespace

std::string VirtualDesktop::MissingPrograms() {
  std::string missing;
  for (const char* program : kPrograms) {
    if (!OnPath(program)) missing += (missing.empty() ? "" : ", ") + std::string(program);
  }
  return missing.empty() ? "" : "not on PATH: " + missing + " (tools/packages.sh installs them)";
}

VirtualDesktop::VirtualDesktop() {
  std::array<int, 2> pipe{};
  if (pipe2(pipe.data(), O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  server_.emplace(
      std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(pipe[1]), "-screen", "0",
                               std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24",
                               "-nolisten", "tcp"},
      pipe[1]);
  close(pipe[1]);
  const std::string display = ReadDisplayNumber(pipe[0]);
  close(pipe[0]);
  setenv("DISPLAY", (":" + display).c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  unsetenv("WAYLAND_DISPLAY");
  StartWindowManager();
}

void VirtualDesktop::StartWindowManager() {
  windowManager_.emplace(std::vector<std::string>{"icewm"});
}

void ClickAt(const QPoint& global) {
  const int status = RunToEnd({"xdotool", "mousemove", std::to_string(global.x()),
                               std::to_string(global.y()), "click", "1"});
  if (status != 0) throw std::runtime_error("xdotool failed");
}

}  // namespace desktop_tests
