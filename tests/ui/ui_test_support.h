#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

#include "server/ui/fiskalna.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_message_boxes.h"
#include "tests/fakes/temp_folder.h"

namespace ui_tests {

// Runs the application's event loop, does `step` inside it and returns whether the loop was told
// to quit within five seconds.
inline bool QuitsWithinLoop(const std::function<void()>& step) {
  bool timedOut = false;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    timedOut = true;
    QCoreApplication::quit();
  });
  guard.start(5000);
  QTimer::singleShot(0, step);
  QApplication::exec();
  return !timedOut;
}

// A status window as shown on a display whose panel has a notification area (until the test says
// otherwise), with its log file in a fresh temporary folder.
struct StatusWindowParts {
  fakes::TempFolder driveC;
  std::filesystem::path file = driveC.Path() / "fisk.log";
  fakes::FakeMessageBoxes boxes;
  fakes::FakeClock clock{std::chrono::system_clock::now()};
  bool systemTrayAvailable = true;
  server::ui::TFiskalna window{boxes, file, clock, /*headless=*/false,
                               [this] { return systemTrayAvailable; }};
};

}  // namespace ui_tests
