#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/desktop/main_thread.h"
#include "printer/printer_link.h"
#include "server/log.h"
#include "server/log_view.h"
#include "server/print_job_frame.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_database.h"
#include "tests/fakes/fake_message_boxes.h"
#include "tests/fakes/fake_serial_port.h"

namespace server::testing {

// One ordered record of what a job did to the port, the database, the log, the clock and the
// guard. Database events and guard changes are caught up at every other note.
class Trace {
 public:
  Trace(fakes::FakeDatabase& database, std::atomic<int>& busy) : database_(database), busy_(busy) {}

  void Note(std::string entry) {
    CatchUp();
    entries_.push_back(std::move(entry));
  }
  const std::vector<std::string>& Entries() {
    CatchUp();
    return entries_;
  }
  void Restart() {
    CatchUp();
    entries_.clear();
  }

 private:
  // The guard is taken before a job does anything and released after the database objects are
  // freed or as the last thing before a note, so a taking is placed before the database events
  // caught up with it and a release after them.
  void CatchUp() {
    const int busy = busy_.load();
    if (busy != seenBusy_ && busy) entries_.push_back("guard taken");
    const auto& events = database_.Events();
    for (; seenEvents_ < events.size(); ++seenEvents_) {
      const std::string& event = events[seenEvents_];
      if (event.rfind("exec delete", 0) == 0) {
        entries_.push_back("delete rows");
      } else if (event.rfind("open ", 0) == 0) {
        entries_.push_back("query");
      } else {
        entries_.push_back(event);
      }
    }
    if (busy != seenBusy_ && !busy) entries_.push_back("guard released");
    seenBusy_ = busy;
  }

  fakes::FakeDatabase& database_;
  std::atomic<int>& busy_;
  std::vector<std::string> entries_;
  std::size_t seenEvents_ = 0;
  int seenBusy_ = 0;
};

// A fake port that notes opening, closing, status requests and frames, answers each DLE (ENQ)
// request with the next scripted byte (kSilent: nothing) and opens as scripted (then always).
// Answers go into the fake's input, so they pass through the link's real status read.
class TracingPort : public platform::SerialPort {
 public:
  static constexpr int kSilent = -1;

  explicit TracingPort(Trace& trace) : trace_(trace) {}

  bool Open(const std::string& path) override {
    bool succeeds = true;
    if (!opens.empty()) {
      succeeds = opens.front();
      opens.pop_front();
    }
    fake.open_succeeds = succeeds;
    trace_.Note(succeeds ? "open" : "open failed");
    return fake.Open(path);
  }
  void Close() override {
    if (fake.IsOpen()) trace_.Note("close");
    fake.Close();
  }
  bool IsOpen() const override { return fake.IsOpen(); }
  bool Write(std::string_view bytes) override {
    if (bytes == "\x10") {
      trace_.Note("DLE");
      Answer(dleAnswers, 0x70);
    } else if (bytes == "\x05") {
      trace_.Note("ENQ");
      Answer(enqAnswers, 0x61);
    } else {
      const std::string body(bytes.substr(1, bytes.rfind('#') - 1));
      trace_.Note("frame " + body);
      for (const auto& failing : failingFrames) {
        if (body.find(failing) != std::string::npos) return false;
      }
    }
    return fake.Write(bytes);
  }
  std::size_t WaitingInputBytes() override { return fake.WaitingInputBytes(); }
  bool Read(std::size_t max_bytes, std::string& bytes) override {
    const bool read = fake.Read(max_bytes, bytes);
    if (read && afterRead) afterRead();
    return read;
  }

  std::deque<int> dleAnswers;  // an unscripted request gets 70h, a ready printer
  std::deque<int> enqAnswers;  // an unscripted request gets 61h, a receipt printed
  std::deque<bool> opens;
  std::vector<std::string> failingFrames;  // a frame whose body holds one of these is not written
  std::function<void()> afterRead;         // runs once an answer has been read
  fakes::FakeSerialPort fake;

 private:
  void Answer(std::deque<int>& answers, int unscripted) {
    int answer = unscripted;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    if (answer != kSilent) fake.input += static_cast<char>(answer);
  }

  Trace& trace_;
};

class TracingLogView : public MemoryLogView {
 public:
  explicit TracingLogView(Trace& trace) : trace_(trace) {}
  void AddLine(const std::string& line) override {
    trace_.Note("log " + line);
    MemoryLogView::AddLine(line);
  }

 private:
  Trace& trace_;
};

// Everything a job needs, all fakes, logging on; the log save notes "save" and clears the view.
struct PrintJobFixture {
  PrintJobFixture() {
    database.SetConnected(true);
    clock.on_sleep = [this](int ms) {
      if (ms != 10) trace.Note("sleep " + std::to_string(ms));  // not the status read's steps
    };
  }

  std::vector<std::string> Run(const PrintJobSteps& steps) {
    frame.Run(steps);
    return trace.Entries();
  }

  fakes::FakeDatabase database;
  std::atomic<int> PrintBusy{0};
  Trace trace{database, PrintBusy};
  TracingPort port{trace};
  fakes::FakeClock clock;
  fakes::FakeMessageBoxes boxes;
  printer::PrinterLink link{port, clock, boxes};
  TracingLogView view{trace};
  platform::DirectMainThread mainThread;
  std::function<void()> onSave;
  Log log{view, mainThread,
          [this] {
            trace.Note("save");
            if (onSave) onSave();
            view.Clear();
          },
          true, [this](const std::string& error) { trace.Note("save failed: " + error); }};
  PrintJobFrame frame{{PrintBusy, database, link, log, clock}};
};

}  // namespace server::testing
