#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace server::ui {

// Where the top-left corner of a window's frame goes: at `designed` when the whole frame fits in
// the screen's available area there, else centred in that area. A frame larger than the area keeps
// its top-left corner (and so its title bar) inside it. Plain arithmetic, callable anywhere.
QPoint PlaceInArea(const QRect& available, const QSize& frame, const QPoint& designed);

}  // namespace server::ui
