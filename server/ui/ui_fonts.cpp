/*
 * Builds the windows' fonts from a Windows family name and a pixel height, and registers the Qt
 * font substitutions once before the first font is made.
 */
#include "server/ui/ui_fonts.h"

namespace server::ui {
namespace {

void InsertSubstitutions() {
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Arial Narrow"),
                            QStringLiteral("Liberation Sans Narrow"));
}

}  // namespace

QFont WindowsFont(const QString& family, int pixelHeight) {
  // A function-local static runs InsertSubstitutions only on the first call; C++ static
  // initialisation makes that single run thread-safe.
  static const bool substituted = (InsertSubstitutions(), true);
  (void)substituted;
  QFont font(family);
  font.setPixelSize(pixelHeight);
  return font;
}

}  // namespace server::ui
