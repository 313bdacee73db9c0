// The error popup and the notification area on a real X desktop: Xvfb with the window manager
// IceWM and its notification area, and another application's window, clicked as the user does.
#include <gtest/gtest.h>

#include <QAction>
#include <QSystemTrayIcon>
#include <QTest>

#include "platform/desktop/qt_main_thread.h"
#include "server/ui/fiskalna.h"
#include "server/ui/terror.h"
#include "tests/desktop/desktop_test_support.h"
#include "tests/ui/ui_test_support.h"

namespace server::ui {
namespace {

using desktop_tests::ClickAt;
using desktop_tests::OnScreen;

// Window managers and X servers on a shared machine can be slow; these only bound the waits.
constexpr int kGenerousMs = 30000;
const QColor kOrange(236, 138, 94);
const QColor kBlue(0, 0, 255);

class DesktopTest : public testing::Test {
 protected:
  void SetUp() override {
    if (desktop_tests::Desktop() == nullptr) GTEST_SKIP() << desktop_tests::SkipReason();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, kGenerousMs))
        << "IceWM's notification area did not appear";
  }

  // The status window with the desktop's own notification area, after its first tick.
  void StartInTheNotificationArea() {
    window.SetErrorPopup(&popup);
    window.ShowAtStart();
    ASSERT_TRUE(window.ShowTrayIcon());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !window.TrayIcon().geometry().isEmpty(); }, kGenerousMs))
        << "the icon was not docked";
  }

  QPoint MenuEntry(const char* caption) {
    QMenu& menu = window.PopupMenu1();
    for (QAction* action : menu.actions()) {
      if (action->text() == QLatin1String(caption)) {
        return menu.mapToGlobal(menu.actionGeometry(action).center());
      }
    }
    ADD_FAILURE() << "no menu entry " << caption;
    return {};
  }

  fakes::TempFolder driveC;
  fakes::FakeMessageBoxes boxes;
  fakes::FakeClock clock{std::chrono::system_clock::now()};
  TFiskalna window{boxes, driveC.Path() / "fisk.log", clock, /*headless=*/false};
  platform::QtMainThread mainThread;
  Terror popup{mainThread, /*headless=*/false};
};

// Another application has the focus when the popup opens, and the user clicks it again: the popup
// stays in sight; a left click on the icon opens the menu, whose "Przywroc" brings the status
// window and the popup to the front; the job goes on only after a click on the popup.
TEST_F(DesktopTest, ThePopupStaysAboveAnotherApplicationAndTheIconsMenuBringsItUp) {
  StartInTheNotificationArea();
  const desktop_tests::OtherApplication other;
  const QPoint onOther = desktop_tests::kOtherGeometry.topLeft() + QPoint(50, 50);
  ASSERT_TRUE(QTest::qWaitFor([&] { return OnScreen(onOther) == desktop_tests::kOtherColour; },
                              kGenerousMs))
      << "the other application's window did not appear";
  ClickAt(onOther);

  bool shownOnTop = false, focusMoved = false, onTopAfterTheClick = false, menuOpened = false,
       restored = false, popupInFront = false, waitedForTheClick = false, closedByTheClick = false;
  ui_tests::MissingRateJob job(popup);
  const ui_tests::StepWhenReady steps(
      [&] { return popup.isVisible(); },
      [&] {
        // A point of the orange area between two texts, inside the other application's window.
        const QPoint orange = popup.Shape1().mapToGlobal(QPoint(283, 84));
        shownOnTop = QTest::qWaitFor([&] { return OnScreen(orange) == kOrange; }, kGenerousMs);
        ClickAt(onOther);
        focusMoved = QTest::qWaitFor([&] { return !popup.isActiveWindow(); }, kGenerousMs);
        onTopAfterTheClick = OnScreen(orange) == kOrange;

        ClickAt(window.TrayIcon().geometry().center());
        menuOpened = QTest::qWaitFor([&] { return window.PopupMenu1().isVisible(); }, kGenerousMs);
        if (menuOpened && QTest::qWaitForWindowExposed(&window.PopupMenu1(), kGenerousMs)) {
          ClickAt(MenuEntry("Przywroc"));
          const QPoint frame = window.mapToGlobal(QPoint(1, 1));
          restored = QTest::qWaitFor([&] { return OnScreen(frame) == kBlue; }, kGenerousMs);
          // In front of the other application: the status window and, above it, the popup (which
          // of the two has the keyboard focus is the window manager's choice).
          popupInFront = popup.isVisible() && OnScreen(orange) == kOrange;
        }
        waitedForTheClick = !job.Returned();
        ClickAt(popup.Labels()[4]->mapToGlobal(popup.Labels()[4]->rect().center()));
        closedByTheClick = QTest::qWaitFor([&] { return !popup.isVisible(); }, kGenerousMs);
        popup.close();  // the test goes on only once the popup's loop, which runs this, has ended
      });
  ASSERT_TRUE(QTest::qWaitFor([&] { return steps.Done(); }, kGenerousMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return job.Returned(); }, kGenerousMs));
  EXPECT_TRUE(shownOnTop);
  EXPECT_TRUE(focusMoved);
  EXPECT_TRUE(onTopAfterTheClick);
  EXPECT_TRUE(menuOpened);
  EXPECT_TRUE(restored);
  EXPECT_TRUE(popupInFront);
  EXPECT_TRUE(waitedForTheClick);
  EXPECT_TRUE(closedByTheClick);
}

// The notification area's host ends and starts again: the window is on screen meanwhile.
TEST_F(DesktopTest, WhileTheNotificationAreaIsGoneTheWindowIsOnScreen) {
  StartInTheNotificationArea();
  EXPECT_FALSE(window.isVisible());
  desktop_tests::Desktop()->EndWindowManager();
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, kGenerousMs));
  desktop_tests::Desktop()->StartWindowManager();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, kGenerousMs));
  EXPECT_TRUE(window.TrayIcon().isVisible());
}

}  // namespace
}  // namespace server::ui
