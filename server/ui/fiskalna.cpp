#include "server/ui/fiskalna.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QScreen>

#include "platform/desktop/application_title.h"
#include "platform/desktop/qt_text.h"
#include "server/ui/program_icon.h"
#include "server/ui/ui_fonts.h"

namespace server::ui {
namespace {

const QColor kBlue(0, 0, 255);
const QColor kButtonFace(240, 240, 240);
constexpr int kFrame = 3;
constexpr int kClientWidth = 278;
constexpr int kClientHeight = 252;
constexpr int kLabel3RightEdge = 271;
constexpr int kTipLength = 63;
constexpr int kTrayWatchMs = 1000;
// Said once when the first poll tick finds no notification area to put the icon in.
const char* const kNoSystemTray = "--brak obszaru powiadomie\xF1, okno zostaje na ekranie";

void Fill(QWidget& widget, const QColor& colour) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, colour);
  widget.setPalette(palette);
  widget.setAutoFillBackground(true);
}

}  // namespace

TFiskalna::TFiskalna(platform::MessageBoxes& boxes, std::filesystem::path logFile,
                     platform::Clock& clock, bool headless,
                     std::function<bool()> systemTrayAvailable)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      boxes_(boxes),
      headless_(headless),
      systemTrayAvailable_(std::move(systemTrayAvailable)),
      panel1_(this),
      memo_(&panel1_, headless),
      shape1_(kButtonFace, kBlue, 2, &panel1_),
      speedButton1_(&panel1_),
      save_(memo_, std::move(logFile), clock, boxes) {
  // The window is hidden for most of the program's life: that must not end it.
  QApplication::setQuitOnLastWindowClosed(false);
  setWindowTitle(QStringLiteral("Fiskalna"));
  setFixedSize(kClientWidth + 2 * kFrame, kClientHeight + 2 * kFrame);
  Fill(*this, kBlue);
  BuildPanel();
  BuildMenu();
  trayIcon_.setIcon(ProgramIcon());
  trayIcon_.setToolTip(platform::ApplicationTitle().left(kTipLength));
  trayWatch_.setInterval(kTrayWatchMs);
  connect(&trayWatch_, &QTimer::timeout, this, [this] { WatchNotificationArea(); });
  // Only a left-button press (Trigger) opens the menu; no context menu is set.
  connect(&trayIcon_, &QSystemTrayIcon::activated, this, [this](auto reason) {
    if (reason == QSystemTrayIcon::Trigger) popupMenu1_.popup(QCursor::pos());
  });
}

void TFiskalna::BuildPanel() {
  panel1_.setObjectName(QStringLiteral("Panel1"));
  memo_.setObjectName(QStringLiteral("Memo1"));
  shape1_.setObjectName(QStringLiteral("Shape1"));
  speedButton1_.setObjectName(QStringLiteral("SpeedButton1"));
  panel1_.setGeometry(kFrame, kFrame, kClientWidth, kClientHeight);
  Fill(panel1_, kButtonFace);
  const StatusLabels captions;
  label2_ = AddLabel("Label2", 4, 4, captions.label2);
  label4_ = AddLabel("Label4", 4, 20, captions.label4);
  label5_ = AddLabel("Label5", 4, 36, captions.label5);
  label3_ = AddLabel("Label3", 0, 4, captions.label3);
  label3_->setAlignment(Qt::AlignRight | Qt::AlignTop);
  PlaceLabel3();
  memo_.setGeometry(2, 56, 273, 140);
  shape1_.setGeometry(88, 208, 97, 33);
  speedButton1_.setGeometry(90, 210, 93, 29);
  speedButton1_.setAutoRaise(true);
  speedButton1_.setText(QStringLiteral("ZAMKNIJ"));
  speedButton1_.setFont(WindowsFont(QStringLiteral("Arial"), 13));
  connect(&speedButton1_, &QToolButton::clicked, this, [this] { Button2Click(); });
}

QLabel* TFiskalna::AddLabel(const char* name, int x, int y, const std::string& text) {
  auto* label = new QLabel(platform::QtText(text), &panel1_);  // owned by the panel
  label->setObjectName(QLatin1String(name));
  label->setFont(WindowsFont(QStringLiteral("MS Sans Serif"), 11));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  label->setPalette(palette);
  label->move(x, y);
  label->adjustSize();
  return label;
}

void TFiskalna::PlaceLabel3() {
  label3_->adjustSize();
  label3_->move(kLabel3RightEdge - label3_->width(), 4);
}

void TFiskalna::BuildMenu() {
  popupMenu1_.addAction(QStringLiteral("Przywroc"), this, [this] { Przywroc1Click(); });
  popupMenu1_.addAction(QStringLiteral("Zakoncz"), this, [this] { Zakoncz1Click(); });
  popupMenu1_.addAction(QStringLiteral("Info"), this, [this] { Info1Click(); });
  popupMenu1_.addAction(QStringLiteral("ZAPISZ"), this, [this] { ZAPISZ1Click(); });
}

void TFiskalna::SetLabels(const StatusLabels& labels) {
  label2_->setText(platform::QtText(labels.label2));
  label3_->setText(platform::QtText(labels.label3));
  label4_->setText(platform::QtText(labels.label4));
  label5_->setText(platform::QtText(labels.label5));
  for (QLabel* label : {label2_, label4_, label5_}) label->adjustSize();
  PlaceLabel3();
}

bool TFiskalna::ShowTrayIcon() {
  if (!headless_) {
    // Hidden with no icon to bring it back, the program could be neither seen nor ended.
    if (!systemTrayAvailable_()) {
      SayNoNotificationAreaOnce();
      return false;
    }
    trayIcon_.show();
    trayWatch_.start();
  }
  hide();
  SetListed(false);
  return true;
}

// The icon stays set to be shown all along: Qt puts it back in by itself when a notification area
// appears again.
void TFiskalna::WatchNotificationArea() {
  if (!systemTrayAvailable_()) {
    SetListed(true);
    if (isVisible()) return;
    SayNoNotificationAreaOnce();
    shownForMissingTray_ = true;
    ShowAtStart();
    return;
  }
  if (shownForMissingTray_) {
    shownForMissingTray_ = false;
    if (!restored_) hide();
  }
  SetListed(false);
}

// The window's type changes only with its native window made anew, which hides it: it is shown
// again where it was.
void TFiskalna::SetListed(bool listed) {
  const Qt::WindowFlags flags = (listed ? Qt::Window : Qt::Tool) | Qt::FramelessWindowHint;
  if (windowFlags() == flags) return;
  const bool shown = isVisible();
  const QPoint at = pos();
  setWindowFlags(flags);
  move(at);
  if (shown) show();
}

void TFiskalna::SayNoNotificationAreaOnce() {
  if (!noSystemTrayLogged_) memo_.AddLine(kNoSystemTray);
  noSystemTrayLogged_ = true;
}

void TFiskalna::RemoveTrayIcon() {
  trayWatch_.stop();
  trayIcon_.hide();
}

void TFiskalna::ShowAtStart() {
  if (headless_) return;
  if (!shownBefore_) {
    shownBefore_ = true;
    QRect frame = frameGeometry();
    frame.moveCenter(QGuiApplication::primaryScreen()->geometry().center());
    move(frame.topLeft());
  }
  show();
}

void TFiskalna::Przywroc1Click() {
  if (headless_) return;
  restored_ = true;
  ShowAtStart();
  raise();
  activateWindow();
  if (errorPopup_ && errorPopup_->isVisible()) errorPopup_->BringUp();
}

void TFiskalna::Zakoncz1Click() {
  Shutdown();
}

void TFiskalna::Info1Click() {
  boxes_.ShowMessage("Serwer drukarki fiskalnej");
}

void TFiskalna::ZAPISZ1Click() {
  try {
    SaveLog();
  } catch (const std::exception& error) {
    boxes_.ShowError(error.what());
  }
}

void TFiskalna::closeEvent(QCloseEvent* event) {
  Shutdown();
  event->accept();
}

// Asks for the stop once: the handler's sequence, or the window's own steps (the icon removed, the
// waiting events handled, quit). A second call only removes the icon again.
void TFiskalna::Shutdown() {
  if (shutdownStarted_) return RemoveTrayIcon();
  shutdownStarted_ = true;
  if (stopRequestHandler_) return stopRequestHandler_();
  RemoveTrayIcon();
  QCoreApplication::processEvents();
  QCoreApplication::quit();
}

}  // namespace server::ui
