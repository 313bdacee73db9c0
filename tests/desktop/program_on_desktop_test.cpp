// The program itself as a process on the virtual desktop, with the real database server and the
// printer simulator, seen from outside: its windows on the X server, the frames on its printer's
// line. Nobody clicks its message boxes.
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "tests/desktop/desktop_test_support.h"
#include "tests/desktop/x_display.h"
#include "tests/integration/program/silent_printer_run.h"

namespace {

using desktop_tests::WindowManager;
using desktop_tests::XDisplay;
using namespace std::chrono_literals;

constexpr int kGenerousMs = 60000;
const QColor kPopupOrange(236, 138, 94);

class ProgramOnDesktopTest : public testing::TestWithParam<WindowManager> {
 protected:
  ProgramOnDesktopTest() = default;
  explicit ProgramOnDesktopTest(testsupport::TestDatabase::Contents contents)
      : database(contents) {}

  void SetUp() override {
    const std::string skip = desktop_tests::UseWindowManagerOrSayWhyNot(GetParam());
    if (!skip.empty()) GTEST_SKIP() << skip;
    display.emplace();
  }

  // Starts the program on the display, with the printer simulator as COM1.
  void Start() {
    run.WriteIni(database.Params().databaseName);
    run.Start({"abcd123456", "fiskalna.ini"}, {{"QT_QPA_PLATFORM", "xcb"}});
  }
  // The program's managed windows on screen with that title.
  std::vector<XDisplay::Window> WindowsTitled(const std::string& title) {
    std::vector<XDisplay::Window> found;
    for (const auto window : display->ViewableWindowsOf(run.Pid())) {
      if (!display->OverrideRedirect(window) && display->Name(window) == title) {
        found.push_back(window);
      }
    }
    return found;
  }
  // The program's message boxes on screen: managed windows that bear the program's name.
  std::vector<XDisplay::Window> Boxes() { return WindowsTitled("fiskalna"); }
  // The program's viewable windows that the window manager does not manage: its icon in the
  // notification area and, while it is open, the icon's menu.
  std::vector<XDisplay::Window> UnmanagedWindows() {
    std::vector<XDisplay::Window> found;
    for (const auto window : display->ViewableWindowsOf(run.Pid())) {
      if (display->OverrideRedirect(window)) found.push_back(window);
    }
    return found;
  }
  bool DailyReportPrinted() const {
    for (const auto& frame : printer.Frames()) {
      if (frame.body == "#r") return true;
    }
    return false;
  }

  std::optional<XDisplay> display;  // made once the desktop runs
  testsupport::TestDatabase database{testsupport::TestDatabase::Contents::kSchemaOnly};
  programtest::ProgramRun run;
  simulator::PrinterSimulator printer{run.Dir().string(), 1};
};

// An order that cannot make a receipt, with a daily closing behind it: the order's error box comes
// up, and while it stays open the daily closing prints and a click on the icon opens its menu.
TEST_P(ProgramOnDesktopTest, ABadOrdersBoxHoldsNeitherTheDailyClosingBehindItNorTheIconsMenu) {
  database.Execute(
      "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port, kolejka) "
      "values (9999, 1, 'T', 'POSNET', 1, 0)");
  programtest::QueueDailyClosing(database, 1);
  Start();

  ASSERT_TRUE(QTest::qWaitFor([&] { return Boxes().size() == 1; }, kGenerousMs))
      << "no message box came up\n"
      << run.Stderr();
  const XDisplay::Window box = Boxes().front();
  const auto boxSeen = std::chrono::steady_clock::now();
  const bool printed = QTest::qWaitFor([&] { return DailyReportPrinted(); }, kGenerousMs);
  EXPECT_TRUE(printed)
      << "the daily closing behind the bad order did not print while its box was open";
  if (printed) {
    std::printf("figure: %.2f s from the bad order's box to the daily closing's print (%s)\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - boxSeen).count(),
                desktop_tests::Name(GetParam()).c_str());
  }

  const auto unmanaged = UnmanagedWindows();
  ASSERT_EQ(unmanaged.size(), 1u) << "the program's icon is not in the notification area";
  const XDisplay::Window icon = unmanaged.front();
  desktop_tests::ClickAt(display->Geometry(icon).center());
  EXPECT_TRUE(QTest::qWaitFor([&] { return UnmanagedWindows().size() == 2; }, kGenerousMs))
      << "the icon's menu did not open";
  EXPECT_EQ(Boxes(), std::vector<XDisplay::Window>{box}) << "the box did not stay open";
}

// Started without an INI file name, the program ends after start-up; the boxes start-up showed
// ("zły plik ini", the missing keys, the failed connection) hold nothing up, so it ends only once
// they are closed, lest it take them with it unread.
TEST_P(ProgramOnDesktopTest, AStartThatEndsWaitsUntilItsBoxesAreClosed) {
  run.Start({"abcd123456"}, {{"QT_QPA_PLATFORM", "xcb"}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return Boxes().size() == 5; }, kGenerousMs))
      << "start-up's five boxes did not come up\n"
      << run.Stderr();
  // Each Return closes one box: the one the toolkit holds focused, which on a busy machine may
  // still be another than the window manager has just activated.
  for (std::size_t open = 5; open > 0; --open) {
    EXPECT_TRUE(run.Running()) << "the program ended with " << open << " boxes open";
    const XDisplay::Window box = Boxes().front();
    desktop_tests::ActivateByTheWindowManager(box);
    EXPECT_TRUE(QTest::qWaitFor([&] { return display->ActiveWindow() == box; }, kGenerousMs));
    desktop_tests::TypeKey("Return");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Boxes().size() == open - 1; }, kGenerousMs))
        << "Return closed no box";
  }
  EXPECT_EQ(run.WaitForExit(60s), 2);
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramOnDesktopTest,
                         testing::Values(WindowManager::kIceWm, WindowManager::kFluxbox),
                         [](const auto& info) { return desktop_tests::Name(info.param); });

// The program's error popup, which its job waits for, as the window manager can take it out of
// sight: on the sample data, with no 8 % rate in the printer.
class ProgramsPopupOnDesktopTest : public ProgramOnDesktopTest {
 protected:
  ProgramsPopupOnDesktopTest()
      : ProgramOnDesktopTest(testsupport::TestDatabase::Contents::kSampleData) {}

  void SetUp() override {
    ProgramOnDesktopTest::SetUp();
    if (IsSkipped()) return;
    const std::string missing = desktop_tests::MissingPrograms({"wmctrl"});
    if (!missing.empty()) GTEST_SKIP() << missing;
  }

  // The popup on screen, by its title bar's caption.
  std::vector<XDisplay::Window> Popups() { return WindowsTitled("error"); }
  // Where the operator can see it: on the workspace shown (or on all), mapped, not rolled up, and
  // its orange area, between two of its texts, on screen.
  bool InSight(XDisplay::Window popup) {
    const auto shown = display->CurrentWorkspace();
    const auto on = display->Workspace(popup);
    if (!shown || !on || (*on != *shown && *on != XDisplay::kAllWorkspaces)) return false;
    if (!display->Viewable(popup)) return false;
    for (const std::string& state : display->AtomNames(popup, "_NET_WM_STATE")) {
      if (state == "_NET_WM_STATE_SHADED") return false;
    }
    return desktop_tests::OnScreen(OrangePoint(popup)) == kPopupOrange;
  }
  // Waits until the popup is in sight, and prints how long that took (from when the window manager
  // had handled its command).
  bool BackInSight(XDisplay::Window popup, const char* how) {
    const auto start = std::chrono::steady_clock::now();
    if (!QTest::qWaitFor([&] { return InSight(popup); }, kGenerousMs)) return false;
    std::printf("figure: %.2f s until the popup %s was back in sight (%s)\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                how, desktop_tests::Name(GetParam()).c_str());
    return true;
  }
  // What the window manager and the screen say of the popup, for a failure's message.
  std::string Described(XDisplay::Window popup) {
    const auto number = [](std::optional<std::uint32_t> value) {
      return value ? std::to_string(static_cast<std::int32_t>(*value)) : std::string("none");
    };
    std::string states;
    for (const std::string& state : display->AtomNames(popup, "_NET_WM_STATE")) {
      states += " " + state;
    }
    return "workspace shown " + number(display->CurrentWorkspace()) + ", the popup's " +
           number(display->Workspace(popup)) + (display->Viewable(popup) ? ", " : ", not ") +
           "viewable, states:" + states + ", colour on screen " +
           desktop_tests::OnScreen(OrangePoint(popup)).name().toStdString();
  }
  QPoint OrangePoint(XDisplay::Window popup) {
    return display->Geometry(popup).topLeft() + QPoint(284, 85);
  }
};

// Order 1001 needs a VAT rate that the printer lacks, so its popup comes up and the job waits for
// a click on it. The window manager rolls it up to its title bar (IceWM offers no roll-up for this
// dialog and leaves it as it is), and later moves it to another workspace: each time it is soon
// back in sight, on the workspace the operator was on.
TEST_P(ProgramsPopupOnDesktopTest, ThePopupComesBackWhenRolledUpOrMovedToAnotherWorkspace) {
  printer.SetRates({23, 5, 0, 0, 0, 0, 0});  // no 8 %, the rate of the order's first line
  Start();
  database.Execute(
      "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port, kolejka) "
      "values (1001, 1, 'T', 'POSNET', 1, 0)");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Popups().size() == 1; }, kGenerousMs))
      << "the popup did not come up\n"
      << run.Stderr();
  const XDisplay::Window popup = Popups().front();
  const auto workspace = display->CurrentWorkspace();
  ASSERT_TRUE(workspace.has_value()) << "the window manager shows no workspace";
  ASSERT_TRUE(QTest::qWaitFor([&] { return InSight(popup); }, kGenerousMs))
      << "the popup was not in sight at first: " << Described(popup);

  desktop_tests::ShadeByTheWindowManager(popup);
  ASSERT_TRUE(desktop_tests::SyncWithTheWindowManager(*display, kGenerousMs));
  EXPECT_TRUE(BackInSight(popup, "rolled up"))
      << "the rolled-up popup did not come back: " << Described(popup);

  desktop_tests::MoveToWorkspaceByTheWindowManager(popup, *workspace == 0 ? 1 : 0);
  ASSERT_TRUE(desktop_tests::SyncWithTheWindowManager(*display, kGenerousMs));
  EXPECT_TRUE(BackInSight(popup, "moved to another workspace"))
      << "the popup moved to another workspace did not come back: " << Described(popup);
  EXPECT_EQ(display->CurrentWorkspace(), workspace) << "the operator's workspace changed";
  EXPECT_TRUE(run.Running()) << run.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramsPopupOnDesktopTest,
                         testing::Values(WindowManager::kIceWm, WindowManager::kOpenbox,
                                         WindowManager::kFluxbox, WindowManager::kXfwm4),
                         [](const auto& info) { return desktop_tests::Name(info.param); });

}  // namespace
