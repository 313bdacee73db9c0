// The program itself as a process on the virtual desktop, with the real database server and the
// printer simulator, seen from outside: its windows on the X server, the frames on its printer's
// line. Nobody clicks its message boxes.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "tests/desktop/desktop_test_support.h"
#include "tests/desktop/program_boxes.h"
#include "tests/desktop/x_display.h"
#include "tests/intake/test_client.h"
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

  // Starts the program on the display, with the printer simulator as COM1 (fiskalnaLines as
  // ProgramRun::WriteIni takes them).
  void Start(const std::string& fiskalnaLines = "") {
    run.WriteIni(database.Params().databaseName, fiskalnaLines);
    run.Start({"abcd123456", "fiskalna.ini"}, {{"QT_QPA_PLATFORM", "xcb"}});
  }
  // Waits until the program has shown its first window: start-up has run.
  bool Started() {
    return QTest::qWaitFor([&] { return !display->ViewableWindowsOf(run.Pid()).empty(); },
                           kGenerousMs);
  }
  // The program's managed windows on screen with that title.
  std::vector<XDisplay::Window> WindowsTitled(const std::string& title) {
    return desktop_tests::ProgramWindowsTitled(*display, run.Pid(), title);
  }
  std::vector<XDisplay::Window> Boxes() { return desktop_tests::ProgramBoxes(*display, run.Pid()); }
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
  programtest::QueueReceipt(database, 9999);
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
  // Each closed by its close box, one after the other.
  for (std::size_t open = 5; open > 0; --open) {
    EXPECT_TRUE(run.Running()) << "the program ended with " << open << " boxes open";
    desktop_tests::CloseByTheWindowManager(Boxes().front());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Boxes().size() == open - 1; }, kGenerousMs))
        << "the close box closed no box";
  }
  EXPECT_EQ(run.WaitForExit(60s), 2);
}

// The program's message boxes under each window manager.
class BoxesOnDesktopTest : public ProgramOnDesktopTest {};

// The operator types in an xterm when a bad order's box comes up: the box comes up without taking
// the keyboard, so what is typed afterwards reaches the xterm (a Return for the xterm does not
// close the box unread), and the box stays open; a click on it gives it the focus.
TEST_P(BoxesOnDesktopTest, ABadOrdersBoxTakesNoKeysTypedForAnotherWindow) {
  if (!desktop_tests::OnPath("xterm")) {
    GTEST_SKIP() << "not on PATH: xterm (tools/packages.sh installs it)";
  }
  Start();
  ASSERT_TRUE(Started()) << run.Stderr();
  const std::filesystem::path typed = run.Dir() / "typed.txt";
  const desktop_tests::ChildProcess xterm({"xterm", "-T", "kasa", "-geometry", "80x24+60+60", "-e",
                                           "sh", "-c", "cat > '" + typed.string() + "'"});
  XDisplay::Window terminal = 0;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (const auto window : display->ClientList()) {
          if (display->Name(window) == "kasa") terminal = window;
        }
        return terminal != 0;
      },
      kGenerousMs))
      << "the xterm did not come up";
  desktop_tests::ActivateByTheWindowManager(terminal);
  ASSERT_TRUE(QTest::qWaitFor([&] { return display->ActiveWindow() == terminal; }, kGenerousMs))
      << "the xterm did not get the focus";

  programtest::QueueReceipt(database, 9999);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Boxes().size() == 1; }, kGenerousMs))
      << "no message box came up\n"
      << run.Stderr();
  EXPECT_TRUE(desktop_tests::SyncWithTheWindowManager(*display, kGenerousMs));
  EXPECT_EQ(display->ActiveWindow(), terminal) << "the box took the focus";
  desktop_tests::TypeText("abc");
  desktop_tests::TypeKey("Return");
  EXPECT_TRUE(QTest::qWaitFor([&] { return fakes::ReadBytes(typed) == "abc\n"; }, kGenerousMs))
      << "the xterm got \"" << fakes::ReadBytes(typed) << "\"";
  ASSERT_EQ(Boxes().size(), 1u) << "the keys closed the box";

  const XDisplay::Window box = Boxes().front();
  desktop_tests::ClickAt(display->Geometry(box).topLeft() + QPoint(20, 20));
  EXPECT_TRUE(QTest::qWaitFor([&] { return display->ActiveWindow() == box; }, kGenerousMs))
      << "a click on the box gave it no focus";
  EXPECT_EQ(Boxes().size(), 1u);
}

// Under fewer window managers: the bound is the program's own, and the poll takes about a second
// a row to go through many rows before the one behind them.
class ManyBoxesOnDesktopTest : public ProgramOnDesktopTest {};

// Forty terminals' requests for forty orders that do not exist, nobody clicking: at most five
// boxes are open at any time and each order without a box is named in fisk.log, with logging
// off; the program still answers, and the daily closing queued behind them prints.
TEST_P(ManyBoxesOnDesktopTest, ManyBadOrdersOpenAtMostFiveBoxesAndTheRestGoToTheLogFile) {
  constexpr int kFirst = 5001;
  constexpr int kLast = 5040;
  Start("logowanie=0\n");
  ASSERT_TRUE(Started()) << run.Stderr();
  std::size_t mostOpen = 0;
  const auto boxesOpen = [&] {
    const std::size_t open = Boxes().size();
    mostOpen = std::max(mostOpen, open);
    return open;
  };
  for (int order = kFirst; order <= kLast; ++order) {
    intaketest::TestClient terminal(programtest::ProgramRun::kPort, run.ListenAddress());
    terminal.Send("POSNET#" + std::to_string(order) + "#1\r\n");
    ASSERT_EQ(terminal.Read(10), "odebrano\r\n") << order << "\n" << run.Stderr();
    boxesOpen();
  }
  programtest::QueueDailyClosing(database, 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return DailyReportPrinted(); }, kGenerousMs))
      << "the daily closing behind the bad orders did not print";
  const auto logFile = [&] { return fakes::ReadBytes(run.Dir() / "fisk.log"); };
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return boxesOpen() + desktop_tests::BadOrdersNamedIn(logFile(), kFirst, kLast).size() ==
               static_cast<std::size_t>(kLast - kFirst + 1);
      },
      kGenerousMs))
      << Boxes().size() << " boxes open, orders in fisk.log: "
      << testing::PrintToString(desktop_tests::BadOrdersNamedIn(logFile(), kFirst, kLast));
  EXPECT_LE(mostOpen, 5u);
  EXPECT_EQ(boxesOpen(), 5u);
  intaketest::TestClient terminal(programtest::ProgramRun::kPort, run.ListenAddress());
  terminal.Send("POSNET#" + std::to_string(kLast + 1) + "#1\r\n");
  EXPECT_EQ(terminal.Read(10), "odebrano\r\n") << "the program no longer answers";
}

INSTANTIATE_TEST_SUITE_P(Desktops, BoxesOnDesktopTest,
                         testing::Values(WindowManager::kIceWm, WindowManager::kOpenbox,
                                         WindowManager::kFluxbox, WindowManager::kXfwm4),
                         [](const auto& info) { return desktop_tests::Name(info.param); });

INSTANTIATE_TEST_SUITE_P(Desktops, ManyBoxesOnDesktopTest,
                         testing::Values(WindowManager::kIceWm, WindowManager::kOpenbox),
                         [](const auto& info) { return desktop_tests::Name(info.param); });

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramOnDesktopTest,
                         testing::Values(WindowManager::kIceWm, WindowManager::kFluxbox),
                         [](const auto& info) { return desktop_tests::Name(info.param); });

// The program's error popup, which its job waits for, as the window manager can take it out of
// sight: on the sample data, with no 8 % rate in the printer.
class ProgramsPopupOnDesktopTest : public ProgramOnDesktopTest {
 protected:
  ProgramsPopupOnDesktopTest()
      : ProgramOnDesktopTest(testsupport::TestDatabase::Contents::kSampleData) {}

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
  programtest::QueueReceipt(database, 1001);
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
