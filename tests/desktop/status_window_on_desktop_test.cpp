// The status window on a desktop without a notification area: the window manager must list it
// (task bar, Alt+Tab), or once another window covers it nothing brings it back.
#include <gtest/gtest.h>

#include <QSystemTrayIcon>
#include <QTest>
#include <algorithm>
#include <optional>

#include "server/ui/fiskalna.h"
#include "tests/desktop/desktop_test_support.h"
#include "tests/desktop/x_display.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_message_boxes.h"
#include "tests/fakes/temp_folder.h"

namespace server::ui {
namespace {

using desktop_tests::OnScreen;
using desktop_tests::WindowManager;

constexpr int kGenerousMs = 60000;

bool Holds(const std::vector<std::string>& atoms, const char* atom) {
  return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

// The window's type as a window manager takes it: the first of the standard types it names (others,
// such as KDE's, come before them for the window managers that know them).
std::string StandardWindowType(desktop_tests::XDisplay& display,
                               desktop_tests::XDisplay::Window w) {
  for (const std::string& type : display.AtomNames(w, "_NET_WM_WINDOW_TYPE")) {
    if (type.rfind("_NET_WM_WINDOW_TYPE_", 0) == 0) return type;
  }
  return "_NET_WM_WINDOW_TYPE_NORMAL";  // the default of a window that names none
}

// What task bars and pagers go by: a managed window of the normal type, kept out of neither, and
// no dialog of another window.
bool ListedByTheWindowManager(desktop_tests::XDisplay& display, desktop_tests::XDisplay::Window w) {
  const auto clients = display.ClientList();
  const auto state = display.AtomNames(w, "_NET_WM_STATE");
  return std::find(clients.begin(), clients.end(), w) != clients.end() &&
         StandardWindowType(display, w) == "_NET_WM_WINDOW_TYPE_NORMAL" &&
         !Holds(state, "_NET_WM_STATE_SKIP_TASKBAR") && !Holds(state, "_NET_WM_STATE_SKIP_PAGER") &&
         !display.HasProperty(w, "WM_TRANSIENT_FOR");
}

class StatusWindowOnDesktopTest : public testing::Test {
 protected:
  void UseWindowManager(WindowManager windowManager) {
    const std::string skip = desktop_tests::UseWindowManagerOrSayWhyNot(windowManager);
    if (!skip.empty()) GTEST_SKIP() << skip;
    if (!display) display.emplace();
  }
  // Whether the window manager lists the window, waiting for it while another window covers it.
  bool ListedWhileCovered() {
    const QPoint centre = window.frameGeometry().center();
    if (!QTest::qWaitFor([&] { return OnScreen(centre) == desktop_tests::kOtherColour; },
                         kGenerousMs)) {
      ADD_FAILURE() << "the other application's window did not cover the status window";
    }
    return QTest::qWaitFor([&] { return ListedByTheWindowManager(*display, window.winId()); },
                           kGenerousMs);
  }

  fakes::TempFolder driveC;
  fakes::FakeMessageBoxes boxes;
  fakes::FakeClock clock{std::chrono::system_clock::now()};
  TFiskalna window{boxes, driveC.Path() / "fisk.log", clock, /*headless=*/false};
  std::optional<desktop_tests::XDisplay> display;  // made once the desktop runs
};

class WithoutANotificationAreaTest : public StatusWindowOnDesktopTest,
                                     public testing::WithParamInterface<WindowManager> {
 protected:
  void SetUp() override { UseWindowManager(GetParam()); }
};

// The first tick finds no notification area: the window stays, and the window manager lists it.
TEST_P(WithoutANotificationAreaTest, TheCoveredStatusWindowIsListedByTheWindowManager) {
  // Qt learns from the X server's events that the notification area before has gone.
  ASSERT_TRUE(
      QTest::qWaitFor([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, kGenerousMs));
  window.ShowAtStart();
  ASSERT_FALSE(window.ShowTrayIcon());
  const desktop_tests::OtherApplication other;
  EXPECT_TRUE(ListedWhileCovered());
  EXPECT_TRUE(window.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Desktops, WithoutANotificationAreaTest,
                         testing::Values(WindowManager::kIceWmWithoutNotificationArea,
                                         WindowManager::kOpenbox, WindowManager::kXfwm4),
                         [](const auto& info) { return desktop_tests::Name(info.param); });

// The notification area goes while the icon is in (IceWM starts again without one): the window is
// back on screen and listed; once the area is back, the window hides again.
TEST_F(StatusWindowOnDesktopTest, OnceTheNotificationAreaGoesTheWindowIsListedUntilItIsBack) {
  UseWindowManager(WindowManager::kIceWm);
  if (IsSkipped()) return;
  window.ShowAtStart();
  ASSERT_TRUE(window.ShowTrayIcon());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.TrayIcon().geometry().isEmpty(); }, kGenerousMs))
      << "the icon was not docked";

  UseWindowManager(WindowManager::kIceWmWithoutNotificationArea);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, kGenerousMs));
  const desktop_tests::OtherApplication other;
  EXPECT_TRUE(ListedWhileCovered());

  UseWindowManager(WindowManager::kIceWm);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, kGenerousMs));
}

}  // namespace
}  // namespace server::ui
