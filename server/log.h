#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "platform/desktop/main_thread.h"
#include "server/log_view.h"

namespace server {

// The way every part of the program writes the log. Thread-safety: every member may be called from
// any thread. Lines and saves are carried out on the main thread and handed over with
// MainThread::Post: the caller goes on at once (a connection thread never waits for the main
// thread, or for a job that holds it, just to log). One thread's calls keep their order, lines and
// saves mixed, and calls from several threads are carried out in the order in which they reach the
// main thread; a save runs there as one step, with no line added between its writing and its
// clearing of the view. Keeps references to the view and the main thread, which must outlive it;
// it must itself outlive every line and save handed over.
class Log {
 public:
  // save: the log save (LogSave::Run of the status window's view); run on the main thread.
  // saveFailed: told on the main thread the message of a save that failed while writing (the
  // error box); none: the failure is only left to the next save, which writes the lines again.
  Log(LogView& view, platform::MainThread& mainThread, std::function<void()> save,
      bool enabled = false, std::function<void(const std::string&)> saveFailed = {})
      : view_(view),
        mainThread_(mainThread),
        save_(std::move(save)),
        saveFailed_(std::move(saveFailed)),
        enabled_(enabled) {}

  // The setting LogEnabled ("logowanie").
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Enabled() const { return enabled_; }

  // Adds a line to the log view when logging is on; does not wait for it.
  void Line(const std::string& text);
  // Adds a line whatever the setting says (start-up's "Nasłuchiwanie..."); does not wait for it.
  void Always(const std::string& text);
  // A line about work that someone must finish by hand (a booking, a request to send again, a
  // receipt to check): added whatever the setting says and saved to the log file at once by the
  // log save, so that it is in the file even when logging is off and the view is never shown.
  // Does not wait for it.
  void Urgent(const std::string& text);
  // Runs the log save; does not wait for it. A write error goes to saveFailed.
  void Save();

 private:
  void SaveNow() const;

  LogView& view_;
  platform::MainThread& mainThread_;
  std::function<void()> save_;
  std::function<void(const std::string&)> saveFailed_;
  std::atomic<bool> enabled_;
};

}  // namespace server
