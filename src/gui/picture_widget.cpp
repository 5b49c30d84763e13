#include "picture_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include "picture.h"
#include "wheel_notches.h"

TPictureWidget::TPictureWidget(const quorvane::TPicture& picture, QWidget* parent)
    : QWidget(parent), picture_(picture) {
  // Every pixel of the widget is painted from the picture.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage TPictureWidget::View() const {
  if (picture_.Width() <= 0 || picture_.Height() <= 0) return QImage();
  // The rows hold blue, green, red, which is Qt's BGR888; the stride is the
  // picture's, three bytes a pixel with no padding.
  return QImage(picture_.ScanLine(0), picture_.Width(), picture_.Height(),
                static_cast<qsizetype>(picture_.Stride()), QImage::Format_BGR888);
}

QImage TPictureWidget::ToImage() const { return View().copy(); }

void TPictureWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QImage image = View();
  if (!image.isNull()) painter.drawImage(QPoint(0, 0), image);
  // Anything the picture does not cover stays white, like the window.
  const QRegion outside = QRegion(event->rect()) - QRegion(image.rect());
  for (const QRect& r : outside) painter.fillRect(r, Qt::white);
}

void TPictureWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  dragging_ = true;
  drag_origin_ = event->position().toPoint();
  steps_x_ = steps_y_ = 0;
}

void TPictureWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  const QPoint moved = event->position().toPoint() - drag_origin_;
  // Whole steps from the press, truncated toward zero; only the new ones go
  // out, so a drag back and forth ends where the mouse ends.
  const int x = moved.x() / DragStep, y = moved.y() / DragStep;
  const int dx = x - steps_x_, dy = y - steps_y_;
  steps_x_ = x;
  steps_y_ = y;
  if (dx != 0 || dy != 0) emit Dragged(dx, dy);
}

void TPictureWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
  QWidget::mouseReleaseEvent(event);
}

void TPictureWidget::wheelEvent(QWheelEvent* event) {
  event->accept();
  if (const int notches = TakeWheelNotches(*event, wheel_rest_); notches != 0)
    emit Wheeled(notches);
}
