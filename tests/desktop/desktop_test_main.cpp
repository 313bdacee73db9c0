// The main of the tests on a virtual X server with a window manager. It starts the desktop before
// the QApplication, and only when tests are run (gtest_discover_tests lists them without one).
// Run with --other-application it is instead the other program of the tests: a plain window that
// another application could have open on the operator's screen, full-screen with --full-screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstring>
#include <memory>
#include <optional>

#include "tests/desktop/desktop_test_support.h"

namespace desktop_tests {
namespace {

int RunOtherApplication(int argc, char** argv, bool fullScreen) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("other application"));
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, kOtherColour);
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  window.setGeometry(kOtherGeometry);
  if (fullScreen) {
    window.showFullScreen();
  } else {
    window.show();
  }
  return QApplication::exec();
}

}  // namespace
}  // namespace desktop_tests

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], desktop_tests::kOtherApplicationFlag) == 0) {
    const bool fullScreen = argc == 3 && std::strcmp(argv[2], desktop_tests::kFullScreenFlag) == 0;
    return desktop_tests::RunOtherApplication(argc, argv, fullScreen);
  }
  testing::InitGoogleTest(&argc, argv);
  std::optional<desktop_tests::VirtualDesktop> desktop;
  std::unique_ptr<QApplication> app;
  if (!GTEST_FLAG_GET(list_tests)) {
    desktop_tests::SetSkipReason(desktop_tests::VirtualDesktop::MissingPrograms());
    if (desktop_tests::SkipReason().empty()) {
      desktop.emplace();
      desktop_tests::SetDesktop(&*desktop);
    } else {
      qputenv("QT_QPA_PLATFORM", "offscreen");  // the tests' windows are made before they skip
    }
    app = std::make_unique<QApplication>(argc, argv);
  }
  const int status = RUN_ALL_TESTS();
  app.reset();
  desktop_tests::SetDesktop(nullptr);
  return status;
}
