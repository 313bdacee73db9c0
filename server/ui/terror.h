#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <array>

#include "platform/desktop/headless.h"
#include "platform/desktop/main_thread.h"
#include "server/error_popup.h"
#include "server/ui/shape.h"

namespace server::ui {

// The error popup `error`: an orange panel with five centred texts, shown when a VAT rate is
// missing in the printer; the job that shows it waits until it is closed. A left click on any text,
// the release of any mouse button over the orange area or a click that reaches the window itself
// closes it, as do its title bar's close box and the window manager's close command; no key does.
// It opens on the primary screen (or the one given to SetTargetScreen) at its designed place when
// it fits there, else centred in that screen's available area, comes to the front with the focus
// and stays above other windows while it is open. Since the job waits for it, it must not be lost
// from sight: while it is shown a watch brings it back when the window manager has minimised it,
// rolled it up to its title bar or moved it to another workspace, and brings it to the front with
// the focus when another application's full-screen window has the focus (the window manager stacks
// that one even above windows that stay on top). It blocks no other window: the tray icon and its
// menu stay usable. ShowModal may be called from any thread (it runs on the main thread);
// everything else is main thread only. Keeps a reference to the main thread, which must outlive it.
class Terror final : public QDialog, public ErrorPopup {
 public:
  explicit Terror(platform::MainThread& mainThread, bool headless = platform::IsHeadless());

  void ShowModal(const std::string& label4Text) override;

  void SetLabel4Text(const std::string& cp1250);
  // The screen to open on; none, or one that has gone, means the primary screen.
  void SetTargetScreen(QScreen* screen) { targetScreen_ = screen; }
  // The texts top to bottom: Label2, Label3, Label4, Label5, Label1.
  const std::array<QLabel*, 5>& Labels() const { return labels_; }
  Shape& Shape1() { return shape1_; }

  // Brought to the workspace shown, shown normal (not minimised), rolled down, raised and given the
  // focus as the user would give it; what "Przywroc" does while the popup is open.
  void BringUp();
  const QTimer& KeepInSightWatch() const { return keepInSight_; }

  void FormClick() { close(); }
  void Label2Click() { close(); }
  void Shape1MouseUp() { close(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void WaitUntilClosed();
  void KeepInSight();

  platform::MainThread& mainThread_;
  bool headless_;
  QFrame panel1_;
  Shape shape1_;
  std::array<QLabel*, 5> labels_{};
  QPointer<QScreen> targetScreen_;
  QTimer keepInSight_;
};

}  // namespace server::ui
