/*
 * Tests the error popup Terror: its fixed size, texts, fonts and colours, the mouse actions that
 * close it and the keys that don't, the watch that brings it back from minimised, and how
 * ShowModal holds its caller in a wait that only a closing click or an application quit ends.
 * PlaceInArea is checked first on its own against a table of areas, then through real offscreen
 * screens. Headless, ShowModal prints the texts to standard error and returns at once. Every
 * fixture builds a QtMainThread first and passes it to each popup it makes.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "platform/desktop/qt_main_thread.h"
#include "server/ui/terror.h"
#include "server/ui/window_placement.h"
#include "tests/ui/ui_test_support.h"

namespace server::ui {
namespace {

// Members are built in declaration order, and popup takes mainThread at construction, so
// mainThread must stay declared first.
class ErrorPopupTest : public testing::Test {
 protected:
  platform::QtMainThread mainThread;
  Terror popup{mainThread, /*headless=*/false};
};

TEST_F(ErrorPopupTest, GeometryFontsTextsAndColours) {
  EXPECT_EQ(popup.windowTitle(), "error");
  EXPECT_EQ(popup.size(), QSize(568, 287));
  EXPECT_EQ(popup.pos(), QPoint(665, 390));
  const struct {
    int top, height, pixels;
    const char* text;
  } labels[] = {
      {31, 42, 32, "BŁĄD !"},
      {95, 34, 27, "Nie istniejąca stawka VAT."},
      {135, 34, 27, "Stawka 22% nie występuje w urządzeniu fiskalnym."},
      {175, 34, 27, "Paragon zostanie anulowany."},
      {247, 20, 16, "Kliknij komunikat aby zamknąć"},
  };
  // The table's order is the order of Labels(): index 2 holds the caller's text and index 4 the
  // closing hint, which the later tests click to end a wait.
  for (std::size_t i = 0; i < 5; ++i) {
    const QLabel& label = *popup.Labels()[i];
    // All five labels share x 9 and width 544; only the top and the height differ from one label
    // to the next.
    EXPECT_EQ(label.geometry(), QRect(9, labels[i].top, 544, labels[i].height)) << i;
    EXPECT_EQ(label.text(), QString::fromUtf8(labels[i].text)) << i;
    EXPECT_EQ(label.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter) << i;
    EXPECT_EQ(QFontInfo(label.font()).family(), "Liberation Sans Narrow") << i;
    EXPECT_EQ(QFontInfo(label.font()).pixelSize(), labels[i].pixels) << i;
  }
  // grab renders the widget into a pixmap even while it is hidden, so the colours are checked
  // without showing it.
  const QImage image = popup.grab().toImage();
  EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::black));  // outline, 5 pixels wide
  EXPECT_EQ(image.pixelColor(5, 140), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(6, 140), QColor(236, 138, 94));   // the orange
  // At y 85 the point lies between the headline, which spans 31 to 73, and the first text, which
  // starts at 95, so it hits the background and not a label.
  EXPECT_EQ(image.pixelColor(284, 85), QColor(236, 138, 94));  // between two texts
}

TEST_F(ErrorPopupTest, ClosesOnAClickOnATextAButtonReleaseOverTheShapeOrAClickOnTheForm) {
  struct Way {
    const char* name;
    std::function<QWidget*()> target;
    Qt::MouseButton button;
    QPoint at;
    bool closes;
  };
  // target is a function, so each widget is looked up when its click is sent.
  std::vector<Way> ways;
  for (QLabel* label : popup.Labels()) {
    ways.push_back({"left click on a text", [label] { return label; }, Qt::LeftButton,
                    label->rect().center(), true});
  }
  ways.push_back({"right click on a text", [&] { return popup.Labels()[0]; }, Qt::RightButton,
                  popup.Labels()[0]->rect().center(), false});
  ways.push_back({"right release over the shape",
                  [&] { return &popup.Shape1(); },
                  Qt::RightButton,
                  {284, 85},
                  true});
  ways.push_back({"left release over the shape",
                  [&] { return &popup.Shape1(); },
                  Qt::LeftButton,
                  {30, 270},
                  true});
  ways.push_back(
      {"click on the form's own edge", [&] { return &popup; }, Qt::LeftButton, {0, 0}, true});
  // The popup is shown afresh for every way and hidden after it, so a way that leaves it open does
  // not carry over. Each way expects the popup to be hidden exactly when closes is true.
  for (const auto& way : ways) {
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    // mouseClick sends a press and a release at the point, given in the target's own coordinates.
    QTest::mouseClick(way.target(), way.button, {}, way.at);
    EXPECT_EQ(!popup.isVisible(), way.closes) << way.name;
    popup.hide();
  }
}

// Keys typed for another window may reach the popup: none of them closes it (QDialog would close on
// Escape).
TEST_F(ErrorPopupTest, NoKeyClosesIt) {
  popup.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
  for (const Qt::Key key :
       {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_A, Qt::Key_F4}) {
    QTest::keyClick(&popup, key);
    EXPECT_TRUE(popup.isVisible()) << QKeySequence(key).toString().toStdString();
  }
  popup.hide();
}

// Minimised by the window manager while the job waits, it is shown again by its watch, which runs
// only while it is shown.
TEST_F(ErrorPopupTest, AMinimisedPopupIsShownAgain) {
  EXPECT_FALSE(popup.KeepInSightWatch().isActive());
  bool backAgain = false;
  bool watched = false;
  // ShowModal does not return until the popup is closed, so the checks are queued to run inside
  // its wait. The last step clicks the closing hint, which ends that wait.
  QTimer::singleShot(0, [&] {
    watched = popup.KeepInSightWatch().isActive();
    popup.setWindowState(Qt::WindowMinimized);
    // qWaitFor keeps events running for up to 10 s, long enough for the watch timer to fire and
    // restore the window.
    backAgain = QTest::qWaitFor([&] { return popup.isVisible() && !popup.isMinimized(); }, 10000);
    QTest::mouseClick(popup.Labels()[4], Qt::LeftButton);
  });
  popup.ShowModal("x");
  EXPECT_TRUE(watched);
  EXPECT_TRUE(backAgain);
  // Once the popup is closed, the watch is stopped again, as it was before the popup was shown.
  EXPECT_FALSE(popup.KeepInSightWatch().isActive());
}

// It blocks no window (the tray icon and its menu stay usable), stays above the others while it is
// open, and the caller waits until it is closed.
TEST_F(ErrorPopupTest, ShownOnTopWithoutModalityWithItsCallersThirdTextUntilClosed) {
  bool onTop = false;
  // Starts true, so the check only passes if the queued lambda really ran and found no modality;
  // onTop starts false for the same reason.
  bool blocksOthers = true;
  QString third;
  QTimer::singleShot(0, [&] {
    onTop = popup.isVisible() && (popup.windowFlags() & Qt::WindowStaysOnTopHint);
    blocksOthers =
        popup.windowModality() != Qt::NonModal || QApplication::activeModalWidget() != nullptr;
    third = popup.Labels()[2]->text();
    QTest::mouseClick(popup.Labels()[4], Qt::LeftButton);
  });
  // The caller's text is given in Windows-1250 bytes and must appear in the third label as the
  // UTF-8 text checked below.
  popup.ShowModal(
      "Stawka 7% nie wyst\xEApuje w urz\xB9"
      "dzeniu fiskalnym.");
  EXPECT_TRUE(onTop);
  EXPECT_FALSE(blocksOthers);
  EXPECT_EQ(third, QString::fromUtf8("Stawka 7% nie występuje w urządzeniu fiskalnym."));
  EXPECT_FALSE(popup.isVisible());
}

// The stop sequence quits the event loop while a job may wait for the popup: the job goes on.
TEST_F(ErrorPopupTest, QuittingTheApplicationEndsTheWaitAndHidesThePopup) {
  // The quit is queued to fire while ShowModal waits. ShowModal must then return with no click,
  // and the popup must be hidden afterwards.
  EXPECT_TRUE(ui_tests::QuitsWithinLoop([&] {
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    popup.ShowModal("x");
  }));
  EXPECT_FALSE(popup.isVisible());
}

// The designed place is an offset from the area's top left. For a 584 x 325 frame, 665 + 584 =
// 1249 and 390 + 325 = 715, so 1249 x 715 just fits. Otherwise the frame is centred with the
// halves rounded down: on 800 x 600 that gives (800 - 584) / 2 = 108 and (600 - 325) / 2 = 137. A
// side shorter than the frame is pinned to the area's edge: with 580 wide from 700 the x is 700,
// not 698.
TEST(PopupPlacement, DesignedPlaceWhenTheFrameFitsElseCentredInTheAvailableArea) {
  const QSize frame(584, 325);
  const QPoint designed(665, 390);
  const struct {
    const char* screen;
    QRect available;
    QPoint topLeft;
  } cases[] = {
      {"800 x 600", {0, 0, 800, 600}, {108, 137}},
      {"1024 x 768", {0, 0, 1024, 768}, {220, 221}},
      {"1024 x 768, panel of 32 at the bottom", {0, 0, 1024, 736}, {220, 205}},
      {"1280 x 1024", {0, 0, 1280, 1024}, designed},
      {"1920 x 1080", {0, 0, 1920, 1080}, designed},
      {"1249 x 715, the frame just fits", {0, 0, 1249, 715}, designed},
      {"1248 x 715, one pixel short", {0, 0, 1248, 715}, {332, 195}},
      {"1280 x 1024, panel of 700 on the left", {700, 0, 580, 1024}, {700, 349}},
      {"480 x 272, smaller than the frame", {0, 0, 480, 272}, {0, 0}},
  };
  for (const auto& c : cases) {
    const QPoint topLeft = PlaceInArea(c.available, frame, designed);
    EXPECT_EQ(topLeft, c.topLeft) << c.screen;
    // Containment is only checked where the frame fits. In the narrower cases the frame starts at
    // the area's edge and runs past it.
    if (c.available.width() >= frame.width() && c.available.height() >= frame.height()) {
      EXPECT_TRUE(c.available.contains(QRect(topLeft, frame))) << c.screen;
    }
  }
}

// The test main gives the offscreen platform screens of 800 x 600, 1024 x 768 and 1920 x 1080.
QScreen* ScreenOf(const QSize& size) {
  // The first screen whose full size matches is returned. A size is compared as a whole, not by
  // its available area, and nullptr comes back when no screen has that size.
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen->size() == size) return screen;
  }
  return nullptr;
}

// A popup placed at 665, 390 does not fit on 800 x 600 or on 1024 x 768, so it is centred there;
// on 1920 x 1080 it keeps the designed place.
TEST_F(ErrorPopupTest, OpensWhollyOnItsScreenAtTheDesignedPlaceWhereItFits) {
  const struct {
    QSize screen;
    bool designedPlace;
  } cases[] = {{{800, 600}, false}, {{1024, 768}, false}, {{1920, 1080}, true}};
  for (const auto& c : cases) {
    QScreen* screen = ScreenOf(c.screen);
    ASSERT_NE(screen, nullptr) << "no offscreen screen of " << c.screen.width() << " x "
                               << c.screen.height() << "; run with QT_QPA_PLATFORM=offscreen";
    // A new popup is made for each screen, so no target screen or position carries over from the
    // case before.
    Terror shown(mainThread, /*headless=*/false);
    shown.SetTargetScreen(screen);
    QRect frame;
    // The frame is read while the popup is shown inside ShowModal's wait, and the closing hint is
    // then clicked to end that wait.
    QTimer::singleShot(0, [&] {
      frame = shown.frameGeometry();
      QTest::mouseClick(shown.Labels()[4], Qt::LeftButton);
    });
    shown.ShowModal(
        "Stawka 7% nie wyst\xEApuje w urz\xB9"
        "dzeniu fiskalnym.");
    const QRect available = screen->availableGeometry();
    EXPECT_TRUE(available.contains(frame))
        << c.screen.width() << ": " << frame.x() << "," << frame.y() << " " << frame.width()
        << " x " << frame.height();
    // The offscreen screens sit side by side, so the designed place is measured from each screen's
    // available top left, not from 0, 0.
    EXPECT_EQ(frame.topLeft() == available.topLeft() + QPoint(665, 390), c.designedPlace)
        << c.screen.width();
  }
}

TEST_F(ErrorPopupTest, HeadlessPopupGoesToStandardErrorAndCountsAsClosed) {
  Terror headless(mainThread, /*headless=*/true);
  testing::internal::CaptureStderr();
  headless.ShowModal(
      "Stawka 7% nie wyst\xEApuje w urz\xB9"
      "dzeniu fiskalnym.");
  // Four lines are printed: the headline, the fixed reason, the caller's text and the last fixed
  // line. The closing hint is not printed, and ShowModal returns without waiting.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "BŁĄD !\nNie istniejąca stawka VAT.\nStawka 7% nie występuje w urządzeniu "
            "fiskalnym.\nParagon zostanie anulowany.\n");
  EXPECT_FALSE(headless.isVisible());
}

}  // namespace
}  // namespace server::ui
