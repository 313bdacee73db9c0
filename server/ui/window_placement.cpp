/*
 * Computes where a window frame's top-left corner goes within a screen's available area.
 */
#include "server/ui/window_placement.h"

#include <algorithm>

namespace server::ui {

QPoint PlaceInArea(const QRect& available, const QSize& frame, const QPoint& designed) {
  if (available.contains(QRect(designed, frame))) return designed;
  // A frame larger than the area gives negative room, clamped to 0: room -40 gives an offset of 0,
  // the area's corner.
  const QSize room = available.size() - frame;
  return available.topLeft() +
         QPoint(std::max(0, room.width() / 2), std::max(0, room.height() / 2));
}

}  // namespace server::ui
