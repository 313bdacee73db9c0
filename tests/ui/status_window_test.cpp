/*
 * Tests the status window TFiskalna. It checks the frameless layout, labels and colours, and that
 * ShowAtStart centres the window. The first icon step hides the window behind a tray icon, but the
 * window stays on screen and listed for as long as no notification area exists. A one-second watch
 * tracks the area once the icon is in. The tests also cover the tray menu's entries, the single
 * stop request and headless use. The fixture provides the window, fake boxes, clock, log file and
 * a systemTrayAvailable switch, which the tests flip to make the notification area come and go.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include "platform/desktop/application_title.h"
#include "server/poll.h"
#include "server/ui/fiskalna.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_message_boxes.h"
#include "tests/fakes/recording_print_jobs.h"
#include "tests/fakes/temp_folder.h"
#include "tests/ui/ui_test_support.h"

namespace server::ui {
namespace {

class StatusWindowTest : public testing::Test, protected ui_tests::StatusWindowParts {
 protected:
  // Text casts without a check, so it is only used on names that belong to labels. Entry returns
  // nullptr for an unknown caption.
  QWidget* Child(const char* name) { return window.findChild<QWidget*>(QLatin1String(name)); }
  QString Text(const char* label) { return static_cast<QLabel*>(Child(label))->text(); }
  QAction* Entry(const char* caption) {
    for (QAction* action : window.PopupMenu1().actions()) {
      if (action->text() == QLatin1String(caption)) return action;
    }
    return nullptr;
  }
};

TEST_F(StatusWindowTest, GeometryFontsAndColours) {
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(window.size(), QSize(284, 258));
  const struct {
    const char* name;
    QRect geometry;
  } children[] = {
      {"Panel1", {3, 3, 278, 252}},
      {"Memo1", {2, 56, 273, 140}},
      {"Shape1", {88, 208, 97, 33}},
      {"SpeedButton1", {90, 210, 93, 29}},
  };
  // Geometries are relative to each parent. Panel1 starts at 3, 3, inside the blue frame, and
  // Shape1 outlines SpeedButton1 with 2 pixels to spare on each side.
  for (const auto& c : children) EXPECT_EQ(Child(c.name)->geometry(), c.geometry) << c.name;
  EXPECT_EQ(Child("Label2")->pos(), QPoint(4, 4));
  EXPECT_EQ(Child("Label4")->pos(), QPoint(4, 20));
  EXPECT_EQ(Child("Label5")->pos(), QPoint(4, 36));
  // geometry().right() is x + width - 1, so adding 1 gives the right edge at 271, where Label3 is
  // anchored whatever its width.
  EXPECT_EQ(Child("Label3")->geometry().right() + 1, 271);
  EXPECT_FALSE(Child("Memo1")->isEnabled());
  EXPECT_EQ(QFontInfo(Child("Label2")->font()).family(), QLatin1String("Liberation Sans"));
  EXPECT_EQ(QFontInfo(Child("Label2")->font()).pixelSize(), 11);

  // The frame is blue from 0 to 2, and the panel begins at 3. The positions inside the panel are
  // written as 3 plus the offset within it.
  const QImage image = window.grab().toImage();
  const QColor blue(0, 0, 255), face(240, 240, 240), white(Qt::white), black(Qt::black);
  const struct {
    const char* where;
    QPoint at;
    QColor colour;
  } pixels[] = {
      {"frame top left", {0, 0}, blue},           {"frame inner edge", {2, 100}, blue},
      {"frame bottom right", {283, 257}, blue},   {"panel", {3 + 140, 3 + 50}, face},
      {"memo border", {3 + 2, 3 + 120}, black},   {"memo inside", {3 + 137, 3 + 120}, white},
      {"shape outline", {3 + 89, 3 + 224}, blue}, {"shape right outline", {3 + 183, 3 + 224}, blue},
  };
  for (const auto& p : pixels) EXPECT_EQ(image.pixelColor(p.at), p.colour) << p.where;
}

TEST_F(StatusWindowTest, DesignCaptionsUntilStartUpFillsTheLabels) {
  EXPECT_EQ(Text("Label2"), "Label2");
  EXPECT_EQ(Text("Label4"), "Label2");
  EXPECT_EQ(Text("Label5"), "Label2");
  EXPECT_EQ(Text("Label3"), "Label3");
  // The four texts go to Label2, Label3, Label4 and Label5 in that order. The path is given in
  // Windows-1250 bytes and is shown in UTF-8.
  window.SetLabels({"192.168.1.5", "1.0.0 (7) POSNET",
                    "/var/lib/pos/\xB3\xF3"
                    "d\x9F.fdb",
                    ""});
  EXPECT_EQ(Text("Label2"), "192.168.1.5");
  EXPECT_EQ(Text("Label3"), "1.0.0 (7) POSNET");
  EXPECT_EQ(Text("Label4"), QString::fromUtf8("/var/lib/pos/łódź.fdb"));
  EXPECT_EQ(Text("Label5"), "");
  EXPECT_EQ(Child("Label3")->geometry().right() + 1, 271);
  // Label3 grows past its design caption's width to the left, while its right edge stays at 271.
  EXPECT_GT(Child("Label3")->width(),
            QFontMetrics(Child("Label3")->font()).horizontalAdvance("Label3"));
}

TEST_F(StatusWindowTest, ShownCentredAtStartThenTheFirstTickAddsTheIconAndHidesIt) {
  window.ShowAtStart();
  EXPECT_TRUE(window.isVisible());
  const QPoint offCentre =
      window.frameGeometry().center() - QGuiApplication::primaryScreen()->geometry().center();
  // A tolerance of 2 pixels allows for rounding when an odd size is centred.
  EXPECT_LE(offCentre.manhattanLength(), 2);
  EXPECT_FALSE(window.TrayIcon().isVisible());
  EXPECT_TRUE(window.Listed());  // until the icon is in, task bars list it

  EXPECT_TRUE(window.ShowTrayIcon());
  EXPECT_TRUE(window.TrayIcon().isVisible());
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.Listed());
  // The tooltip holds at most the first 63 characters of the title.
  EXPECT_EQ(window.TrayIcon().toolTip(), platform::ApplicationTitle().left(63));
  EXPECT_EQ(window.TrayIcon().icon().availableSizes().value(0), QSize(32, 32));
}

// A desktop whose panel has no notification area: hidden with no icon, the program could be
// neither seen nor ended. The window stays until a notification area turns up at a later tick.
TEST_F(StatusWindowTest, WithoutANotificationAreaTheWindowStaysUntilOneAppears) {
  ProgramState state;  // no database: every tick ends after the icon step and the gate
  fakes::RecordingPrintJobs jobs;
  Poll poll(state, {window, boxes, clock, jobs, [](const std::string&) {}});  // logging off
  const std::vector<std::string> saidOnce = {
      "--brak obszaru powiadomie\xF1, okno zostaje na ekranie"};
  systemTrayAvailable = false;
  window.ShowAtStart();
  // Three ticks with no area leave the window on screen, and the line is logged only once.
  for (int tick = 0; tick < 3; ++tick) poll.TdrukTimer();
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.Listed());
  EXPECT_FALSE(window.TrayIcon().isVisible());
  EXPECT_EQ(window.Memo().ShownLines(), saidOnce);

  systemTrayAvailable = true;
  // Once the area appears, the next tick puts the icon in and hides the window.
  poll.TdrukTimer();
  EXPECT_TRUE(window.TrayIcon().isVisible());
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.Listed());
  // From then on the icon step is done: "Przywroc" shows the window for good.
  window.Przywroc1Click();
  // The icon step is done, so this tick no longer hides the window that "Przywroc" brought back.
  poll.TdrukTimer();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.Memo().ShownLines(), saidOnce);
}

// The notification area can go after the icon went in (its host ended): the window is on screen,
// and listed by task bars, while it is gone and hides again when it is back, as at the first tick;
// "Przywroc" keeps it on screen for good, and the stop removes the icon and ends the watch.
TEST_F(StatusWindowTest, WhileTheNotificationAreaIsGoneTheWindowIsOnScreenAndListed) {
  const std::string saidOnce = "--brak obszaru powiadomie\xF1, okno zostaje na ekranie";
  const struct Step {
    const char* what;
    std::function<void(TFiskalna&)> act;
    bool trayAvailable;
    bool windowShown;
    bool listed;
  } steps[] = {
      {"the icon goes in", [](TFiskalna& w) { w.ShowTrayIcon(); }, true, false, false},
      {"the area is gone", [](TFiskalna& w) { w.WatchNotificationArea(); }, false, true, true},
      {"still gone", [](TFiskalna& w) { w.WatchNotificationArea(); }, false, true, true},
      {"the area is back", [](TFiskalna& w) { w.WatchNotificationArea(); }, true, false, false},
      {"still there", [](TFiskalna& w) { w.WatchNotificationArea(); }, true, false, false},
      {"gone again", [](TFiskalna& w) { w.WatchNotificationArea(); }, false, true, true},
      {"back again", [](TFiskalna& w) { w.WatchNotificationArea(); }, true, false, false},
      {"Przywroc", [](TFiskalna& w) { w.Przywroc1Click(); }, true, true, false},
      {"gone after Przywroc", [](TFiskalna& w) { w.WatchNotificationArea(); }, false, true, true},
      {"back after Przywroc", [](TFiskalna& w) { w.WatchNotificationArea(); }, true, true, false},
  };
  window.ShowAtStart();
  const QPoint centred = window.pos();
  for (const Step& step : steps) {
    // Tray availability is set before each step acts, so the watch sees the new state at once.
    systemTrayAvailable = step.trayAvailable;
    step.act(window);
    EXPECT_EQ(window.isVisible(), step.windowShown) << step.what;
    EXPECT_EQ(window.Listed(), step.listed) << step.what;
    // The icon stays visible throughout, and the watch stays active in every step.
    EXPECT_TRUE(window.TrayIcon().isVisible()) << step.what;  // Qt puts it back in by itself
    EXPECT_TRUE(window.NotificationAreaWatch().isActive()) << step.what;
  }
  // All the hides and shows leave the window at its centred place.
  EXPECT_EQ(window.pos(), centred);
  // The line about the missing area is logged only once, although the area went away twice.
  EXPECT_EQ(window.Memo().ShownLines(), std::vector<std::string>{saidOnce});
  // The watch checks once every 1000 ms.
  EXPECT_EQ(window.NotificationAreaWatch().interval(), 1000);

  window.RemoveTrayIcon();
  EXPECT_FALSE(window.NotificationAreaWatch().isActive());
}

// The watch runs on its own timer from the icon step on; it does not run before, nor headless.
TEST_F(StatusWindowTest, TheTimerBringsTheWindowBackWhenTheNotificationAreaGoes) {
  window.ShowAtStart();
  EXPECT_FALSE(window.NotificationAreaWatch().isActive());
  ASSERT_TRUE(window.ShowTrayIcon());
  systemTrayAvailable = false;
  // This test uses the real timer, so qWaitFor gives the one-second watch time to fire in each
  // direction.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, 10000));
  systemTrayAvailable = true;
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 10000));

  // The headless window is given an area check that always answers false. Its icon step still
  // reports success, but no watch is started.
  TFiskalna headless(boxes, file, clock, /*headless=*/true, [] { return false; });
  EXPECT_TRUE(headless.ShowTrayIcon());
  EXPECT_FALSE(headless.NotificationAreaWatch().isActive());
}

TEST_F(StatusWindowTest, OnlyALeftButtonPressOnTheIconOpensTheMenuAtTheCursor) {
  window.ShowTrayIcon();
  QCursor::setPos(120, 90);
  for (auto reason : {QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick,
                      QSystemTrayIcon::DoubleClick, QSystemTrayIcon::Unknown}) {
    emit window.TrayIcon().activated(reason);
    EXPECT_FALSE(window.PopupMenu1().isVisible()) << reason;
  }
  // No context menu is set, so the platform opens nothing of its own on a right click; only
  // Trigger opens PopupMenu1.
  EXPECT_EQ(window.TrayIcon().contextMenu(), nullptr);
  emit window.TrayIcon().activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(window.PopupMenu1().isVisible());
  EXPECT_EQ(window.PopupMenu1().pos(), QPoint(120, 90));
  QStringList captions;
  for (QAction* action : window.PopupMenu1().actions()) captions << action->text();
  EXPECT_EQ(captions, (QStringList{"Przywroc", "Zakoncz", "Info", "ZAPISZ"}));
  window.PopupMenu1().hide();
}

TEST_F(StatusWindowTest, PrzywrocShowsTheWindowAgainInfoShowsTheAboutText) {
  window.ShowAtStart();
  const QPoint centred = window.pos();
  window.ShowTrayIcon();
  // A second "Przywroc" also shows the window at the same centred place.
  for (int i = 0; i < 2; ++i) {
    Entry("Przywroc")->trigger();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.pos(), centred);
  }
  Entry("Info")->trigger();
  EXPECT_EQ(boxes.Messages(), (std::vector<std::string>{"Serwer drukarki fiskalnej"}));
  EXPECT_TRUE(boxes.Errors().empty());
}

TEST_F(StatusWindowTest, ZapiszSavesTheLogAndShowsAWriteErrorInTheErrorBox) {
  window.Memo().AddLine("Nas\xB3uchiwanie...");
  Entry("ZAPISZ")->trigger();
  // The save writes the shown line and then the closing line, and it empties the memo when it
  // succeeds.
  EXPECT_EQ(fakes::ReadBytes(file).rfind("Nas\xB3uchiwanie...\r\nZAPIS - ", 0), 0u);
  EXPECT_TRUE(window.Memo().ShownLines().empty());
  EXPECT_TRUE(boxes.Errors().empty());

  std::filesystem::remove(file);
  // Writing to /dev/full fails with ENOSPC. The error text holds the file name and the system's
  // message for that error.
  std::filesystem::create_symlink("/dev/full", file);
  window.Memo().AddLine("kept");
  Entry("ZAPISZ")->trigger();
  ASSERT_EQ(boxes.Errors().size(), 1u);
  EXPECT_NE(boxes.Errors()[0].find("fisk.log: No space left on device"), std::string::npos);
  // After the failed save the memo holds two lines, so nothing shown is dropped.
  EXPECT_EQ(window.Memo().ShownLines().size(), 2u);
}

TEST_F(StatusWindowTest, ZakonczAndACloseRequestAskForTheStopOnce) {
  const struct {
    const char* road;
    std::function<void(TFiskalna&)> step;
  } roads[] = {
      {"Zakoncz", [](TFiskalna& w) { w.Zakoncz1Click(); }},
      {"close request", [](TFiskalna& w) { w.close(); }},
  };
  for (const auto& road : roads) {
    // Each road gets a new window, so the stop state of one road does not affect the next.
    TFiskalna shown(boxes, file, clock, /*headless=*/false, [] { return true; });
    shown.ShowAtStart();
    shown.ShowTrayIcon();
    int handlerCalls = 0;
    shown.SetStopRequestHandler([&] {
      ++handlerCalls;
      shown.RemoveTrayIcon();
      QCoreApplication::quit();
    });
    EXPECT_TRUE(ui_tests::QuitsWithinLoop([&] { road.step(shown); })) << road.road;
    EXPECT_EQ(handlerCalls, 1) << road.road;
    EXPECT_FALSE(shown.TrayIcon().isVisible()) << road.road;
    shown.ShowTrayIcon();
    // A second request only removes the icon again; the handler is not called a second time.
    shown.Zakoncz1Click();  // a second request only removes the icon again
    EXPECT_EQ(handlerCalls, 1) << road.road;
    EXPECT_FALSE(shown.TrayIcon().isVisible()) << road.road;
  }
  // Without a handler the window removes the icon and quits itself.
  TFiskalna alone(boxes, file, clock, /*headless=*/false, [] { return true; });
  alone.ShowTrayIcon();
  // Without a handler, Zakoncz removes the icon and quits the loop itself.
  EXPECT_TRUE(ui_tests::QuitsWithinLoop([&] { alone.Zakoncz1Click(); }));
  EXPECT_FALSE(alone.TrayIcon().isVisible());
}

TEST_F(StatusWindowTest, HeadlessWindowsAreNeverShownAndLogLinesGoToStandardError) {
  // Headless there is no notification area either; the icon step is done all the same.
  TFiskalna headless(boxes, file, clock, /*headless=*/true, [] { return false; });
  testing::internal::CaptureStderr();
  headless.ShowAtStart();
  EXPECT_TRUE(headless.ShowTrayIcon());
  headless.Przywroc1Click();
  // Showing the window, adding the icon and "Przywroc" print nothing while headless.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(headless.isVisible());
  EXPECT_FALSE(headless.TrayIcon().isVisible());
  EXPECT_TRUE(headless.Memo().ShownLines().empty());
  testing::internal::CaptureStderr();
  headless.Memo().AddLine("Nas\xB3uchiwanie...");
  // While headless, a memo line is printed to standard error in UTF-8 with a newline.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Nasłuchiwanie...\n");
}

}  // namespace
}  // namespace server::ui
