/*
 * Draws the program icon in code each time it is called: a white sheet on a rounded blue square,
 * crossed by grey rules.
 */
#include "server/ui/program_icon.h"

#include <QPainter>
#include <QPixmap>

namespace server::ui {

QIcon ProgramIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 255));
  painter.drawRoundedRect(QRectF(0, 0, 32, 32), 5, 5);
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(8, 4, 16, 24));
  painter.setPen(QPen(QColor(64, 64, 64), 2));
  // Draws rules at y 10, 14, 18 and 22, so the sheet gets four lines.
  for (int y = 10; y <= 22; y += 4) painter.drawLine(QPointF(11, y), QPointF(21, y));
  painter.end();
  return QIcon(pixmap);
}

}  // namespace server::ui
