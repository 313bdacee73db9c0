#pragma once

#include <QApplication>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>

#include "server/ui/fiskalna.h"
#include "server/ui/terror.h"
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

// Does a test's step in whichever event loop runs once `ready` holds, looking every 10 ms: while a
// job waits for the error popup the main thread runs the popup's own loop, and the test's steps
// must run inside it. Nothing is done once this is destroyed.
class StepWhenReady {
 public:
  StepWhenReady(std::function<bool()> ready, std::function<void()> step)
      : ready_(std::move(ready)), step_(std::move(step)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      if (!ready_()) return;
      poll_.stop();
      step_();
      done_ = true;
    });
    poll_.start(10);
  }
  // Whether the step has been done to its end.
  bool Done() const { return done_; }

 private:
  std::function<bool()> ready_;
  std::function<void()> step_;
  QTimer poll_;
  bool done_ = false;
};

// A fiscal receipt on a thread of its own (as a TCP request runs it) at its missing-rate exit: it
// shows the error popup through the main thread and waits for it to be closed. Returned() tells
// whether it has gone on. A test that ends with the popup open has it closed, so the thread ends.
class MissingRateJob {
 public:
  explicit MissingRateJob(server::ui::Terror& popup)
      : popup_(popup), thread_([this] {
          popup_.ShowModal(
              "Stawka 7% nie wyst\xEApuje w urz\xB9"
              "dzeniu fiskalnym.");
          returned_ = true;
        }) {}
  ~MissingRateJob() {
    // The popup may be shown later, inside the events handled here: the timer closes it then.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, &popup_, [this] { popup_.close(); });
    closer.start(10);
    while (!returned_) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread_.join();
  }
  MissingRateJob(const MissingRateJob&) = delete;
  MissingRateJob& operator=(const MissingRateJob&) = delete;

  bool Returned() const { return returned_; }

 private:
  server::ui::Terror& popup_;
  std::atomic<bool> returned_ = false;
  std::thread thread_;
};

}  // namespace ui_tests
