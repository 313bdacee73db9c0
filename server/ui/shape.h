#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

namespace server::ui {

// A filled rectangle outlined inside its edges by a pen of the given width. Reports the release of
// any mouse button pressed over it. Main thread only.
class Shape : public QWidget {
 public:
  Shape(QColor fill, QColor outline, int penWidth, QWidget* parent);

  std::function<void(Qt::MouseButton)> onMouseUp;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QColor fill_;
  QColor outline_;
  int penWidth_;
};

}  // namespace server::ui
