#pragma once

#include <QFont>
#include <QString>

namespace server::ui {

// A font of the windows by its Windows name and character height in pixels. The Windows fonts are
// replaced by the metric-compatible Liberation fonts ("MS Sans Serif" and "Arial" by Liberation
// Sans, "Arial Narrow" by Liberation Sans Narrow).
QFont WindowsFont(const QString& family, int pixelHeight);

}  // namespace server::ui
