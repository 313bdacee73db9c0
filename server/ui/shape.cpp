/*
 * Draws a filled rectangle with an inner outline. It accepts presses so that releases come back to
 * it, and reports a release through onMouseUp only when that release lands inside it.
 */
#include "server/ui/shape.h"

#include <QMouseEvent>
#include <QPainter>

namespace server::ui {

Shape::Shape(QColor fill, QColor outline, int penWidth, QWidget* parent)
    : QWidget(parent), fill_(fill), outline_(outline), penWidth_(penWidth) {}

void Shape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), outline_);
  // The fill is inset by the pen width on each side; for example, 97 x 33 with pen 2 leaves a 93 x
  // 29 fill.
  painter.fillRect(rect().adjusted(penWidth_, penWidth_, -penWidth_, -penWidth_), fill_);
}

void Shape::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void Shape::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // A release dragged outside the rectangle is accepted but not reported.
  if (onMouseUp && rect().contains(event->position().toPoint())) onMouseUp(event->button());
}

}  // namespace server::ui
