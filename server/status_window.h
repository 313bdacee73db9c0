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
  // The icon step of the first poll tick: adds the notification-area icon and hides the window.
  virtual void ShowTrayIcon() = 0;
};

// A status window without a screen, for tests: it only remembers what it was told.
class PlainStatusWindow : public StatusWindow {
 public:
  void SetLabels(const StatusLabels& labels) override { labels_ = labels; }
  void ShowTrayIcon() override { trayIconShown_ = true; }
  const StatusLabels& Labels() const { return labels_; }
  bool TrayIconShown() const { return trayIconShown_; }

 private:
  StatusLabels labels_;
  bool trayIconShown_ = false;
};

}  // namespace server
