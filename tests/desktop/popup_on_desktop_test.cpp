// The error popup and the notification area on a real X desktop: Xvfb with the window manager
// IceWM and its notification area, or another window manager, and another application's window,
// clicked and typed to as the user does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QKeyEvent>
#include <QSystemTrayIcon>
#include <QTest>
#include <optional>

#include "platform/desktop/qt_main_thread.h"
#include "server/ui/fiskalna.h"
#include "server/ui/terror.h"
#include "tests/desktop/desktop_test_support.h"
#include "tests/desktop/x_display.h"
#include "tests/ui/ui_test_support.h"

namespace server::ui {
namespace {

using desktop_tests::ClickAt;
using desktop_tests::OnScreen;

// Window managers and X servers on a shared machine can be slow; these only bound the waits.
constexpr int kGenerousMs = 60000;
const QColor kOrange(236, 138, 94);
const QColor kBlue(0, 0, 255);

class DesktopTest : public testing::Test {
 protected:
  void SetUp() override {
    if (desktop_tests::Desktop() == nullptr) GTEST_SKIP() << desktop_tests::SkipReason();
    desktop_tests::Desktop()->UseWindowManager(desktop_tests::WindowManager::kIceWm);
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

// The presses of the key A that reach the popup.
class LetterAPresses final : public QObject {
 public:
  explicit LetterAPresses(QWidget& popup) { popup.installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_A) {
      ++count;
    }
    return false;
  }
};

bool AnotherFullScreenWindowIsActive(desktop_tests::XDisplay& display) {
  const auto active = display.ActiveWindow();
  if (active == 0 || display.Pid(active) == getpid()) return false;
  for (const std::string& state : display.AtomNames(active, "_NET_WM_STATE")) {
    if (state == "_NET_WM_STATE_FULLSCREEN") return true;
  }
  return false;
}

// The popup under each window manager, while the operator works in a full-screen window of another
// application (a point-of-sale front end usually is one).
class PopupUnderWindowManagerTest : public testing::TestWithParam<desktop_tests::WindowManager> {
 protected:
  void SetUp() override {
    const std::string skip = desktop_tests::UseWindowManagerOrSayWhyNot(GetParam());
    if (!skip.empty()) GTEST_SKIP() << skip;
    display.emplace();
  }

  platform::QtMainThread mainThread;
  Terror popup{mainThread, /*headless=*/false};
  std::optional<desktop_tests::XDisplay> display;  // made once the desktop runs
};

// While the job waits, the popup is on screen above the focused full-screen window, also once the
// operator has clicked that window again and once the window manager has minimised the popup; the
// keys typed to it (Escape among them) do not close it; a click on it does.
TEST_P(PopupUnderWindowManagerTest, StaysInSightAboveAFullScreenWindowAndNoKeyClosesIt) {
  const desktop_tests::OtherApplication other(desktop_tests::OtherApplication::Mode::kFullScreen);
  const QPoint onOther(40, 40);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return OnScreen(onOther) == desktop_tests::kOtherColour &&
               OnScreen({950, 500}) == desktop_tests::kOtherColour;
      },
      kGenerousMs))
      << "the other application's full-screen window did not appear";
  ClickAt(onOther);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return AnotherFullScreenWindowIsActive(*display); }, kGenerousMs))
      << "the full-screen window did not get the focus";

  bool shown = false, backAfterTheClick = false, letterReached = false, openAfterEscape = false,
       backAfterMinimising = false, closedByTheClick = false;
  const LetterAPresses letterA(popup);
  ui_tests::MissingRateJob job(popup);
  const ui_tests::StepWhenReady steps(
      [&] { return popup.isVisible(); },
      [&] {
        const QPoint orange = popup.Shape1().mapToGlobal(QPoint(283, 84));
        // On screen, and with the focus as the window manager says (so that it has done with
        // the popup, and a click goes to the window under the pointer).
        const auto inSight = [&] {
          return OnScreen(orange) == kOrange && popup.isActiveWindow() &&
                 display->ActiveWindow() == popup.winId();
        };
        shown = QTest::qWaitFor(inSight, kGenerousMs);

        // The operator goes on working in the full-screen window: the window manager gives it the
        // focus.
        ClickAt(onOther);
        EXPECT_TRUE(desktop_tests::SyncWithTheWindowManager(*display, kGenerousMs));
        backAfterTheClick = QTest::qWaitFor(inSight, kGenerousMs);

        // Keys typed while it has the focus; the letter after Escape shows that Escape has been
        // handled.
        desktop_tests::ActivateByTheWindowManager(popup.winId());
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup.isActiveWindow(); }, kGenerousMs))
            << "the popup did not get the focus";
        desktop_tests::TypeKey("Escape");
        desktop_tests::TypeKey("a");
        letterReached = QTest::qWaitFor([&] { return letterA.count > 0; }, kGenerousMs);
        openAfterEscape = popup.isVisible();

        desktop_tests::MinimiseByTheWindowManager(popup.winId());
        EXPECT_TRUE(desktop_tests::SyncWithTheWindowManager(*display, kGenerousMs));
        backAfterMinimising = QTest::qWaitFor(
            [&] { return !popup.isMinimized() && OnScreen(orange) == kOrange; }, kGenerousMs);

        ClickAt(popup.Labels()[4]->mapToGlobal(popup.Labels()[4]->rect().center()));
        closedByTheClick = QTest::qWaitFor([&] { return !popup.isVisible(); }, kGenerousMs);
        popup.close();  // the test goes on only once the popup's loop, which runs this, has ended
      });
  ASSERT_TRUE(QTest::qWaitFor([&] { return steps.Done(); }, 10 * kGenerousMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return job.Returned(); }, kGenerousMs));
  EXPECT_TRUE(shown);
  EXPECT_TRUE(backAfterTheClick);
  EXPECT_TRUE(letterReached);
  EXPECT_TRUE(openAfterEscape);
  EXPECT_TRUE(backAfterMinimising);
  EXPECT_TRUE(closedByTheClick);
}

INSTANTIATE_TEST_SUITE_P(Desktops, PopupUnderWindowManagerTest,
                         testing::Values(desktop_tests::WindowManager::kIceWm,
                                         desktop_tests::WindowManager::kOpenbox,
                                         desktop_tests::WindowManager::kFluxbox,
                                         desktop_tests::WindowManager::kXfwm4),
                         [](const auto& info) { return desktop_tests::Name(info.param); });

}  // namespace
}  // namespace server::ui
