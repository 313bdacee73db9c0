#include "platform/desktop/passive_message_box.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWindow>

#include "platform/desktop/window_manager.h"

namespace platform {
namespace {

// The keys with which a dialog closes itself or presses its focused button.
bool ClosingKey(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
         key == Qt::Key_Space;
}

}  // namespace

PassiveMessageBox::PassiveMessageBox(Icon icon, const QString& title, const QString& text)
    : QMessageBox(icon, title, text, QMessageBox::Ok) {
  // Not modal: a modal box would hold the main thread's jobs and the icon's menu until someone
  // clicked it. It stays on top instead, so that another window does not hide it.
  setWindowModality(Qt::NonModal);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  // A window that does not take the focus is one the window manager never gives it to: every
  // window manager tried honours that, where some activate a new window whatever the time of
  // the user's last input says.
  setWindowFlag(Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  for (QAbstractButton* button : buttons()) button->setFocusPolicy(Qt::NoFocus);
}

void PassiveMessageBox::ShowAbove() {
  if (!isVisible()) {
    show();
    // The window sees the clicks and keys of the whole box before its parts do.
    windowHandle()->installEventFilter(this);
  }
  raise();
}

bool PassiveMessageBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle()) {
    if (event->type() == QEvent::MouseButtonPress && !focusTaken_) TakeTheFocus();
    if (event->type() == QEvent::KeyPress &&
        ClosingKey(static_cast<const QKeyEvent*>(event)->key())) {
      return true;
    }
  }
  return QMessageBox::eventFilter(watched, event);
}

// The operator clicked the box: from now on it is a window like others, and the window manager
// gives it the focus as the user asked.
void PassiveMessageBox::TakeTheFocus() {
  focusTaken_ = true;
  windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus, false);
  BringToTheFrontAsTheUserWould(*this);
}

}  // namespace platform
