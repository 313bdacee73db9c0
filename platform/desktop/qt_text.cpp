/*
 * Converts Windows-1250 program text to and from Qt strings, passing through UTF-8 both ways.
 */
#include "platform/desktop/qt_text.h"

#include "platform/text/cp1250.h"

namespace platform {

QString QtText(std::string_view cp1250) {
  const std::string utf8 = Cp1250ToUtf8(cp1250);
  // The explicit length keeps any NUL bytes inside the text.
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string Cp1250Text(const QString& text) {
  return Utf8ToCp1250(text.toStdString());
}

}  // namespace platform
