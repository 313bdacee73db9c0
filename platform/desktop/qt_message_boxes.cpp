#include "platform/desktop/qt_message_boxes.h"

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

void QtMessageBoxes::ShowMessage(const std::string& text) {
  Show(text, false);
}

void QtMessageBoxes::ShowError(const std::string& text) {
  Show(text, true);
}

void QtMessageBoxes::Show(const std::string& text, bool error) {
  mainThread_.Run([&] {
    if (headless_) {
      WriteStandardErrorLine(text);
      return;
    }
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::NoIcon, ApplicationTitle(),
                    BoxText(text), QMessageBox::Ok);
    box.exec();
  });
}

}  // namespace platform
