#include "platform/desktop/qt_message_boxes.h"

#include <QEventLoop>
#include <algorithm>

#include "platform/desktop/application_title.h"
#include "platform/desktop/passive_message_box.h"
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

// What the newest open box adds below its text once texts have gone to the log file instead of
// a window of their own.
std::string KeptNote(const std::string& keptWhere, int kept) {
  return "Komunikaty zapisane tylko w pliku " + keptWhere +
         " od otwarcia tego okna: " + std::to_string(kept);
}

// Marks that the texts are being kept, for as long as it lives.
class KeepingNow {
 public:
  explicit KeepingNow(bool& keeping) : keeping_(keeping) { keeping_ = true; }
  ~KeepingNow() { keeping_ = false; }
  KeepingNow(const KeepingNow&) = delete;
  KeepingNow& operator=(const KeepingNow&) = delete;

 private:
  bool& keeping_;
};

}  // namespace

QtMessageBoxes::QtMessageBoxes(MainThread& mainThread, bool headless)
    : mainThread_(mainThread), headless_(headless) {}

QtMessageBoxes::~QtMessageBoxes() {
  for (const OpenBox& open : open_->boxes) delete open.box.data();
}

void QtMessageBoxes::KeepTextsIn(KeepText keep, std::string keptWhere) {
  open_->keep = std::move(keep);
  open_->keptWhere = std::move(keptWhere);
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

void QtMessageBoxes::Open(const std::shared_ptr<OpenBoxes>& open, const std::string& text,
                          bool error) {
  const auto same = std::find_if(open->boxes.begin(), open->boxes.end(),
                                 [&text](const OpenBox& box) { return box.text == text; });
  if (same != open->boxes.end()) {
    same->box->ShowAbove();
    return;
  }
  if (open->boxes.size() >= kMostOpen && !open->keeping) return Keep(*open, text);
  auto* box = new PassiveMessageBox(error ? QMessageBox::Critical : QMessageBox::NoIcon,
                                    ApplicationTitle(), BoxText(text));
  open->boxes.push_back({text, box, 0});
  // Every way of closing it (OK, the close box) ends in QDialog::finished.
  QObject::connect(box, &QDialog::finished, box,
                   [box, weak = std::weak_ptr<OpenBoxes>(open)] { Closed(weak, box); });
  box->ShowAbove();
}

// The newest box says it first: keep may itself show a box (the log file that cannot be written),
// which is then the newest.
void QtMessageBoxes::Keep(OpenBoxes& open, const std::string& text) {
  OpenBox& newest = open.boxes.back();
  ++newest.kept;
  newest.box->setInformativeText(BoxText(KeptNote(open.keptWhere, newest.kept)));
  if (!open.keep) return WriteStandardErrorLine(text);
  const KeepingNow keeping(open.keeping);
  open.keep(text);
}

void QtMessageBoxes::Closed(const std::weak_ptr<OpenBoxes>& open, PassiveMessageBox* box) {
  box->deleteLater();
  const auto boxes = open.lock();
  if (!boxes) return;
  std::erase_if(boxes->boxes, [box](const OpenBox& open) { return open.box == box; });
  if (boxes->boxes.empty() && boxes->closeWait != nullptr) boxes->closeWait->quit();
}

void QtMessageBoxes::WaitUntilClosed() {
  std::erase_if(open_->boxes, [](const OpenBox& open) { return open.box.isNull(); });
  if (open_->boxes.empty()) return;
  QEventLoop wait;
  open_->closeWait = &wait;
  wait.exec();
  open_->closeWait = nullptr;
}

}  // namespace platform
