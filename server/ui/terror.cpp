#include "server/ui/terror.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/desktop/qt_text.h"
#include "platform/desktop/window_manager.h"
#include "server/ui/ui_fonts.h"
#include "server/ui/window_placement.h"

namespace server::ui {
namespace {

const QColor kOrange(236, 138, 94);  // 5E8AECh as a Windows colour (blue, green, red bytes)
const QColor kButtonFace(240, 240, 240);
// The designed place of the frame's top-left corner, from the screen's top-left corner, and the
// designed outer size: the least room given to the frame, whose real size is known only once the
// window system has framed the popup.
constexpr QPoint kDesignedTopLeft(665, 390);
constexpr QSize kDesignedFrameSize(584, 325);
// How often the shown popup looks whether it has gone out of sight: soon enough for an operator
// who looks for it, seldom enough to cost nothing.
constexpr int kKeepInSightMs = 250;

struct LabelLayout {
  const char* name;
  int top;
  int height;
  int fontHeight;
  const char* text;  // Windows-1250
};

// Label2, Label3, Label4, Label5, Label1, top to bottom; each box is 544 pixels wide at x 9.
constexpr std::array<LabelLayout, 5> kLabels = {{
    {"Label2", 31, 42, 32,
     "B\xA3\xA5"
     "D !"},
    {"Label3", 95, 34, 27,
     "Nie istniej\xB9"
     "ca stawka VAT."},
    {"Label4", 135, 34, 27,
     "Stawka 22% nie wyst\xEApuje w urz\xB9"
     "dzeniu fiskalnym."},
    {"Label5", 175, 34, 27, "Paragon zostanie anulowany."},
    {"Label1", 247, 20, 16, "Kliknij komunikat aby zamkn\xB9\xE6"},
}};
constexpr std::size_t kLabel4 = 2;

}  // namespace

Terror::Terror(platform::MainThread& mainThread, bool headless)
    : mainThread_(mainThread),
      headless_(headless),
      panel1_(this),
      shape1_(kOrange, Qt::black, 5, &panel1_) {
  setWindowTitle(QStringLiteral("error"));
  // Behind another application's window the popup would hold every print job unseen.
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
  resize(568, 287);
  move(kDesignedTopLeft);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kButtonFace);
  setPalette(palette);
  setAutoFillBackground(true);

  panel1_.setObjectName(QStringLiteral("Panel1"));
  shape1_.setObjectName(QStringLiteral("Shape1"));
  panel1_.setGeometry(0, 0, 568, 287);
  panel1_.setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel1_.setLineWidth(1);
  shape1_.setGeometry(1, 1, 566, 285);
  shape1_.onMouseUp = [this](Qt::MouseButton) { Shape1MouseUp(); };
  for (std::size_t i = 0; i < kLabels.size(); ++i) {
    auto* label = new QLabel(platform::QtText(kLabels[i].text), &panel1_);  // owned by the panel
    label->setObjectName(QLatin1String(kLabels[i].name));
    label->setGeometry(9, kLabels[i].top, 544, kLabels[i].height);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(WindowsFont(QStringLiteral("Arial Narrow"), kLabels[i].fontHeight));
    QPalette text = label->palette();
    text.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(text);
    label->installEventFilter(this);
    labels_[i] = label;
  }
  keepInSight_.setInterval(kKeepInSightMs);
  connect(&keepInSight_, &QTimer::timeout, this, [this] { KeepInSight(); });
}

void Terror::SetLabel4Text(const std::string& cp1250) {
  labels_[kLabel4]->setText(platform::QtText(cp1250));
}

void Terror::ShowModal(const std::string& label4Text) {
  mainThread_.Run([&] {
    SetLabel4Text(label4Text);
    if (headless_) {
      for (std::size_t i = 0; i + 1 < labels_.size(); ++i) {
        platform::WriteStandardErrorLine(platform::Cp1250Text(labels_[i]->text()));
      }
      return;
    }
    WaitUntilClosed();
  });
}

// Not modal: an application-modal popup would also block the tray icon and its menu, the
// operator's one way to the program. The job waits in a loop of its own instead, in which the
// timer, the work handed over by other threads and the user's input go on as in the main loop.
// Quitting the application ends the wait as well; the popup is then hidden.
void Terror::WaitUntilClosed() {
  QEventLoop wait;
  // Every way of closing it (a click, the close box) ends in QDialog::done.
  const auto closed = connect(this, &QDialog::finished, &wait, &QEventLoop::quit);
  show();
  wait.exec();
  disconnect(closed);
  hide();
}

// Placed before the window system maps it, so the popup never shows off the screen; it comes to
// the front with the focus, since the job that shows it waits for a click on it.
void Terror::showEvent(QShowEvent* event) {
  const QScreen* target = targetScreen_ ? targetScreen_.data() : QGuiApplication::primaryScreen();
  if (target != nullptr) {  // none while the last screen is being replaced
    const QSize frame = frameGeometry().size().expandedTo(kDesignedFrameSize);
    move(PlaceInArea(target->availableGeometry(), frame,
                     target->geometry().topLeft() + kDesignedTopLeft));
  }
  QDialog::showEvent(event);
  raise();
  activateWindow();
  if (!headless_) keepInSight_.start();
}

// The window system's own hide (a minimise) leaves the popup shown as far as its caller goes: the
// watch goes on.
void Terror::hideEvent(QHideEvent* event) {
  if (!event->spontaneous()) keepInSight_.stop();
  QDialog::hideEvent(event);
}

// Out of sight is undone: the window manager's minimise, its rolling the popup up to its title bar,
// its moving the popup to another workspace, and another application's focused full-screen window,
// which would cover it (the popup then gets the focus back). A window that is not full-screen may
// keep the focus: the popup stays above it all the same.
void Terror::KeepInSight() {
  if (isMinimized() || platform::IsRolledUp(*this) || platform::IsOnAnotherWorkspace(*this) ||
      platform::AnotherApplicationsFullScreenWindowIsActive()) {
    BringUp();
  }
}

// A popup on another workspace is first moved to the one shown, so that the requests after it (the
// roll-down, the activation) find it there. It is not shown normal meanwhile: some window managers
// (Openbox, Fluxbox) mark a window on another workspace iconic, which Qt may take for minimised,
// and a minimised window shown normal asks to be mapped, for which a window manager may switch the
// operator to the popup's workspace (Fluxbox does) rather than bring the popup over. A popup that
// was minimised as well is shown normal at the watch's next look.
void Terror::BringUp() {
  if (platform::IsOnAnotherWorkspace(*this)) {
    platform::MoveToTheWorkspaceShown(*this);
  } else if (isMinimized()) {
    showNormal();
  }
  if (platform::IsRolledUp(*this)) platform::RollDown(*this);
  platform::BringToTheFrontAsTheUserWould(*this);
}

// Keys meant for another window may reach the popup when it comes up with the focus; none of them
// closes it unread (QDialog would reject on Escape).
void Terror::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// A left click on a text: the press is taken so that the release comes back to the same text.
bool Terror::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease) {
    return QDialog::eventFilter(watched, event);
  }
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const auto* label = static_cast<QLabel*>(watched);
  if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton &&
      label->rect().contains(mouse->position().toPoint())) {
    Label2Click();
  }
  return true;
}

void Terror::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void Terror::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    FormClick();
  }
}

}  // namespace server::ui
