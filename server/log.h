#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "platform/desktop/main_thread.h"
#include "server/log_view.h"

namespace server {

// The way every part of the program writes the log. Thread-safety: every member may be called from
// any thread. Lines and saves are carried out on the main thread: a line is handed over with
// MainThread::Post and the caller goes on at once (a connection thread never waits for a job on
// the main thread just to log), a save through MainThread::Run, which waits until it is done. One
// thread's calls keep their order, lines and saves mixed, and calls from several threads are
// carried out in the order in which they reach the main thread; a save runs there as one step,
// with no line added between its writing and its clearing of the view. Keeps references to the
// view and the main thread, which must outlive it and every line handed over.
class Log {
 public:
  // save: the log save (LogSave::Run of the status window's view); run on the main thread.
  Log(LogView& view, platform::MainThread& mainThread, std::function<void()> save,
      bool enabled = false)
      : view_(view), mainThread_(mainThread), save_(std::move(save)), enabled_(enabled) {}

  // The setting LogEnabled ("logowanie").
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Enabled() const { return enabled_; }

  // Adds a line to the log view when logging is on; does not wait for it.
  void Line(const std::string& text);
  // Adds a line whatever the setting says (start-up's "Nasłuchiwanie...", work that is lost);
  // does not wait for it.
  void Always(const std::string& text);
  // Runs the log save and waits for it; its write error passes to the caller.
  void Save();

 private:
  LogView& view_;
  platform::MainThread& mainThread_;
  std::function<void()> save_;
  std::atomic<bool> enabled_;
};

}  // namespace server
