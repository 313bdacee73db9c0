#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "tests/desktop/virtual_desktop.h"
#include "tests/desktop/x_display.h"

namespace desktop_tests {

// The other application: a green window over most of the screen, or over all of it in full-screen
// mode (as a point-of-sale front end often is), started as a program of its own (this test program
// with the flag below), so that the window manager treats it as another application's window.
inline constexpr const char* kOtherApplicationFlag = "--other-application";
inline constexpr const char* kFullScreenFlag = "--full-screen";
inline const QColor kOtherColour(0, 160, 0);
inline const QRect kOtherGeometry(100, 50, 1100, 800);

class OtherApplication {
 public:
  enum class Mode { kWindow, kFullScreen };
  explicit OtherApplication(Mode mode = Mode::kWindow)
      : process_(mode == Mode::kWindow
                     ? std::vector<std::string>{"/proc/self/exe", kOtherApplicationFlag}
                     : std::vector<std::string>{"/proc/self/exe", kOtherApplicationFlag,
                                                kFullScreenFlag}) {}

 private:
  ChildProcess process_;
};

// The desktop that main started, or none with the reason why.
inline std::string& SkipReasonStore() {
  static std::string reason;
  return reason;
}
inline void SetSkipReason(std::string reason) {
  SkipReasonStore() = std::move(reason);
}
inline const std::string& SkipReason() {
  return SkipReasonStore();
}
inline VirtualDesktop*& DesktopStore() {
  static VirtualDesktop* desktop = nullptr;
  return desktop;
}
inline void SetDesktop(VirtualDesktop* desktop) {
  DesktopStore() = desktop;
}
inline VirtualDesktop* Desktop() {
  return DesktopStore();
}

// Makes the named window manager run on the desktop; returns why the test must be skipped instead
// (no desktop, or the window manager's programs are missing), or nothing.
inline std::string UseWindowManagerOrSayWhyNot(WindowManager windowManager) {
  if (Desktop() == nullptr) return SkipReason();
  std::string missing = MissingPrograms(windowManager);
  if (missing.empty()) Desktop()->UseWindowManager(windowManager);
  return missing;
}

// The colour that the screen shows at a point: what the user sees there, whichever window it is.
inline QColor OnScreen(const QPoint& global) {
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, global.x(), global.y(), 1, 1)
      .toImage()
      .pixelColor(0, 0);
}

// Returns true once the window manager has handled every request that reached the X server before
// (false when that takes longer than the limit): it manages windows in the order their requests
// came, so once it has taken a new window of ours (set its WM_STATE), it has handled the requests
// before it. The window takes no focus.
[[nodiscard]] inline bool SyncWithTheWindowManager(XDisplay& display, int limitMs) {
  QWidget marker(nullptr, Qt::Tool | Qt::WindowDoesNotAcceptFocus);
  marker.setAttribute(Qt::WA_ShowWithoutActivating);
  marker.setGeometry(0, 0, 8, 8);
  marker.show();
  return QTest::qWaitFor([&] { return display.HasProperty(marker.winId(), "WM_STATE"); }, limitMs);
}

}  // namespace desktop_tests
