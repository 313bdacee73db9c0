#include "platform/desktop/qt_message_boxes.h"

#include <QEventLoop>
#include <QMessageBox>

#include "platform/desktop/application_title.h"
#include "platform/desktop/qt_text.h"

namespace platform {
namespace {

// The program's texts break lines with CR LF or a lone CR; Qt breaks them at line feeds.
QString BoxText(const std::string& cp1250) {
  QString text = QtText(cp1250);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace

QtMessageBoxes::QtMessageBoxes(MainThread& mainThread, bool headless)
    : mainThread_(mainThread), headless_(headless) {}

QtMessageBoxes::~QtMessageBoxes() {
  for (auto& [text, box] : open_->byText) delete box.data();
}

void QtMessageBoxes::ShowMessage(const std::string& text) {
  Show(text, false);
}

void QtMessageBoxes::ShowError(const std::string& text) {
  Show(text, true);
}

// Handed over without waiting, so that no job, poll tick or connection waits for a box; the boxes
// and the lines of standard error keep the order in which the caller handed work over.
void QtMessageBoxes::Show(const std::string& text, bool error) {
  if (headless_) {
    mainThread_.Post([text] { WriteStandardErrorLine(text); });
    return;
  }
  mainThread_.Post([open = std::weak_ptr<OpenBoxes>(open_), text, error] {
    if (const auto boxes = open.lock()) Open(boxes, text, error);
  });
}

// Not modal: a modal box would hold the main thread's jobs and the icon's menu until someone
// clicked it. It stays on top instead, so that another window does not hide it.
void QtMessageBoxes::Open(const std::shared_ptr<OpenBoxes>& open, const std::string& text,
                          bool error) {
  if (const QPointer<QMessageBox>& shown = open->byText[text]; shown) {
    shown->raise();
    return;
  }
  auto* box = new QMessageBox(error ? QMessageBox::Critical : QMessageBox::NoIcon,
                              ApplicationTitle(), BoxText(text), QMessageBox::Ok);
  box->setWindowModality(Qt::NonModal);
  box->setWindowFlag(Qt::WindowStaysOnTopHint);
  open->byText[text] = box;
  // Every way of closing it (OK, Enter, Escape, the close box) ends in QDialog::finished.
  QObject::connect(box, &QDialog::finished, box,
                   [box, text, weak = std::weak_ptr<OpenBoxes>(open)] {
                     box->deleteLater();
                     const auto boxes = weak.lock();
                     if (!boxes) return;
                     boxes->byText.erase(text);
                     if (boxes->byText.empty() && boxes->closeWait != nullptr) {
                       boxes->closeWait->quit();
                     }
                   });
  box->show();
  box->raise();
  box->activateWindow();
}

void QtMessageBoxes::WaitUntilClosed() {
  std::erase_if(open_->byText, [](const auto& entry) { return entry.second.isNull(); });
  if (open_->byText.empty()) return;
  QEventLoop wait;
  open_->closeWait = &wait;
  wait.exec();
  open_->closeWait = nullptr;
}

}  // namespace platform
