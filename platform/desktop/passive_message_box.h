#pragma once

#include <QMessageBox>

namespace platform {

// A message box that comes up above other windows without taking the keyboard: what the operator
// types goes on to the window it was meant for (a point-of-sale front end, say), whatever box
// comes up meanwhile. The box takes the focus only when clicked, and closes only by its OK or by
// its close box: no key closes it, so a Return typed for another window never closes it unread.
// Main thread only.
class PassiveMessageBox final : public QMessageBox {
 public:
  PassiveMessageBox(Icon icon, const QString& title, const QString& text);

  // Shows it, or raises it when it is shown, above other windows and without the focus.
  void ShowAbove();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TakeTheFocus();

  bool focusTaken_ = false;
};

}  // namespace platform
