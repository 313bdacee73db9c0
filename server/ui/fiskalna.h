#pragma once

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <filesystem>
#include <functional>

#include "platform/clock/clock.h"
#include "platform/desktop/headless.h"
#include "platform/desktop/message_boxes.h"
#include "server/log_save.h"
#include "server/status_window.h"
#include "server/ui/log_memo.h"
#include "server/ui/shape.h"
#include "server/ui/terror.h"

namespace server::ui {

// The status window Fiskalna: a frameless 278 x 252 panel inside a 3-pixel blue frame with the
// four labels, the log view Memo1 and the "ZAMKNIJ" button (which does nothing), the tray icon
// and its menu PopupMenu1, the log save and shutdown. Main thread only; it keeps references to
// the message boxes and the clock, which must outlive it. Headless, the window and the icon are
// never shown and every log line also goes to standard error.
//
// Once the icon is in the notification area the window is hidden; the area is then looked at
// every second (Qt tells nobody when it goes), and while it is gone the window is on screen again,
// so that the program stays reachable, until the icon is back. While no icon is in a notification
// area (before the first tick, when it found none, while the area is gone) the window is a normal
// one that task bars and Alt+Tab list, so that it can be found once another window covers it;
// with the icon in it is a tool window, which they leave out (the program has no task-bar button).
class TFiskalna final : public QWidget, public StatusWindow {
 public:
  // logFile: the log file on this machine (DriveC's map of kLogFile). systemTrayAvailable tells
  // whether the desktop has a notification area at the moment it is called.
  TFiskalna(platform::MessageBoxes& boxes, std::filesystem::path logFile, platform::Clock& clock,
            bool headless = platform::IsHeadless(),
            std::function<bool()> systemTrayAvailable = &QSystemTrayIcon::isSystemTrayAvailable);

  // The log view Memo1.
  LogView& Memo() { return memo_; }
  // The log save (LogSave::Run on Memo1): false when the file cannot be opened (said once in the
  // error box until a save succeeds), throws on a write error.
  bool SaveLog() { return save_.Run(); }

  void SetLabels(const StatusLabels& labels) override;
  // Without a notification area the window stays on screen and the log view says so, once.
  bool ShowTrayIcon() override;
  // What the timer does every second once the icon is in: shows the window while the
  // notification area is gone and hides it again when the area is back (unless "Przywroc" has
  // shown it, which keeps it on screen).
  void WatchNotificationArea();
  const QTimer& NotificationAreaWatch() const { return trayWatch_; }

  // Shows the window centred on the screen, as the event loop does at start; headless it stays
  // hidden.
  void ShowAtStart();

  // What "Zakoncz" and a close request ask for, on the main thread, once: the program's stop
  // sequence, which removes the icon (RemoveTrayIcon), lets waiting events be handled and quits.
  // Without a handler the window does those three steps itself.
  void SetStopRequestHandler(std::function<void()> handler) {
    stopRequestHandler_ = std::move(handler);
  }
  void RemoveTrayIcon();
  // The error popup, which "Przywroc" brings up after the window while it is open.
  void SetErrorPopup(Terror* popup) { errorPopup_ = popup; }
  // Whether task bars and Alt+Tab list the window (see above).
  bool Listed() const { return !windowFlags().testFlag(Qt::Tool); }

  // The menu entries' handlers.
  void Przywroc1Click();
  void Zakoncz1Click();
  void Info1Click();
  void ZAPISZ1Click();
  void Button2Click() {}

  QMenu& PopupMenu1() { return popupMenu1_; }
  QSystemTrayIcon& TrayIcon() { return trayIcon_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildPanel();
  void BuildMenu();
  QLabel* AddLabel(const char* name, int x, int y, const std::string& text);
  void PlaceLabel3();
  void Shutdown();
  void SayNoNotificationAreaOnce();
  void SetListed(bool listed);

  platform::MessageBoxes& boxes_;
  bool headless_;
  std::function<bool()> systemTrayAvailable_;
  bool noSystemTrayLogged_ = false;
  QWidget panel1_;
  QLabel* label2_ = nullptr;
  QLabel* label3_ = nullptr;
  QLabel* label4_ = nullptr;
  QLabel* label5_ = nullptr;
  LogMemo memo_;
  Shape shape1_;
  QToolButton speedButton1_;
  LogSave save_;
  QMenu popupMenu1_;
  QSystemTrayIcon trayIcon_;
  std::function<void()> stopRequestHandler_;
  bool shutdownStarted_ = false;
  bool shownBefore_ = false;
  bool restored_ = false;             // "Przywroc" has shown the window for good
  bool shownForMissingTray_ = false;  // the watch showed it while the area was gone
  QTimer trayWatch_;
  QPointer<Terror> errorPopup_;
};

}  // namespace server::ui
