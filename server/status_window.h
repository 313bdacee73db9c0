#pragma once

#include <string>

namespace server {

// The four labels of the status window. Until start-up fills them they show their design captions.
struct StatusLabels {
  std::string label2 = "Label2";  // listen address
  std::string label3 = "Label3";  // version text, a blank, the printer caption
  std::string label4 = "Label2";  // database path
  std::string label5 = "Label2";  // empty after start-up
  bool operator==(const StatusLabels&) const = default;
};

// What start-up and the poll need of the status window. Main thread only.
class StatusWindow {
 public:
  virtual ~StatusWindow() = default;
  virtual void SetLabels(const StatusLabels& labels) = 0;
  // The icon step of the first poll tick: adds the notification-area icon and hides the window,
  // and returns true. While the desktop has no notification area it leaves the window on screen,
  // so that the program stays reachable, and returns false; the poll asks again at its next tick.
  virtual bool ShowTrayIcon() = 0;
};

// A status window without a screen, for tests: it only remembers what it was told.
class PlainStatusWindow : public StatusWindow {
 public:
  void SetLabels(const StatusLabels& labels) override { labels_ = labels; }
  bool ShowTrayIcon() override {
    ++trayIconAttempts_;
    trayIconShown_ = systemTrayAvailable_;
    return trayIconShown_;
  }
  // Whether the desktop has a notification area; it has one unless told otherwise.
  void SetSystemTrayAvailable(bool available) { systemTrayAvailable_ = available; }
  const StatusLabels& Labels() const { return labels_; }
  bool TrayIconShown() const { return trayIconShown_; }
  int TrayIconAttempts() const { return trayIconAttempts_; }

 private:
  StatusLabels labels_;
  bool systemTrayAvailable_ = true;
  bool trayIconShown_ = false;
  int trayIconAttempts_ = 0;
};

}  // namespace server
