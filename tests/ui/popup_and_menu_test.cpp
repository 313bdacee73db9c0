// The error popup open while a job waits for it, and the tray icon's menu: the operator's way to a
// popup that has gone out of sight.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include "platform/desktop/qt_main_thread.h"
#include "server/ui/terror.h"
#include "tests/ui/ui_test_support.h"

namespace server::ui {
namespace {

constexpr int kGenerousMs = 10000;

class PopupAndMenuTest : public testing::Test, protected ui_tests::StatusWindowParts {
 protected:
  PopupAndMenuTest() { window.SetErrorPopup(&popup); }

  void ChooseFromTheMenu(const char* caption) {
    QMenu& menu = window.PopupMenu1();
    for (QAction* action : menu.actions()) {
      if (action->text() == QLatin1String(caption)) {
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
        return;
      }
    }
    ADD_FAILURE() << "no menu entry " << caption;
  }

  platform::QtMainThread mainThread;
  Terror popup{mainThread, /*headless=*/false};
};

TEST_F(PopupAndMenuTest,
       WhileAJobWaitsForThePopupTheIconsMenuWorksAndPrzywrocBringsUpTheMinimisedPopup) {
  window.ShowAtStart();
  ASSERT_TRUE(window.ShowTrayIcon());
  bool menuOpened = false;
  bool windowRestored = false;
  bool popupInFront = false;
  bool popupUnminimised = false;
  bool jobWaitedForTheClick = false;
  bool closedByTheClick = false;
  ui_tests::MissingRateJob job(popup);
  const ui_tests::StepWhenReady steps(
      [&] { return popup.isVisible(); },
      [&] {
        popup.setWindowState(Qt::WindowMinimized);  // as the window manager's button does
        emit window.TrayIcon().activated(QSystemTrayIcon::Trigger);
        menuOpened = window.PopupMenu1().isVisible();
        ChooseFromTheMenu("Przywroc");
        windowRestored = window.isVisible();
        popupUnminimised = !popup.isMinimized();
        popupInFront =
            popup.isVisible() &&
            QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == popup.windowHandle(); },
                            kGenerousMs);
        emit window.TrayIcon().activated(QSystemTrayIcon::Trigger);
        ChooseFromTheMenu("Info");
        jobWaitedForTheClick = !job.Returned();
        QTest::mouseClick(popup.Labels()[4], Qt::LeftButton);
        closedByTheClick = !popup.isVisible();
        popup.close();  // the test goes on only once the popup's loop, which runs this, has ended
      });
  ASSERT_TRUE(QTest::qWaitFor([&] { return steps.Done() && job.Returned(); }, kGenerousMs));
  EXPECT_TRUE(menuOpened);
  EXPECT_TRUE(windowRestored);
  EXPECT_TRUE(popupInFront);
  EXPECT_TRUE(popupUnminimised);
  EXPECT_EQ(boxes.Messages(), (std::vector<std::string>{"Serwer drukarki fiskalnej"}));
  EXPECT_TRUE(jobWaitedForTheClick);
  EXPECT_TRUE(closedByTheClick);
  EXPECT_FALSE(popup.isVisible());
}

}  // namespace
}  // namespace server::ui
