#include "gui/picture_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QtEndian>
#include <cmath>
#include <cstring>

#include "core/picture.h"
#include "gui/wheel_notches.h"

TPictureWidget::TPictureWidget(const quorvane::TPicture& picture, QWidget* parent)
    : QWidget(parent), picture_(picture) {
  // Every pixel of the widget is painted from the picture.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The keys over the picture turn and zoom it.
  setFocusPolicy(Qt::StrongFocus);
}

QImage TPictureWidget::View() const {
  if (picture_.Width() <= 0 || picture_.Height() <= 0) return QImage();
  // The rows hold blue, green, red, which is Qt's BGR888; the stride is the
  // picture's, three bytes a pixel with no padding.
  return QImage(picture_.ScanLine(0), picture_.Width(), picture_.Height(),
                static_cast<qsizetype>(picture_.Stride()), QImage::Format_BGR888);
}

QImage TPictureWidget::ToImage() const { return View().copy(); }

namespace {

// The picture's part (in its own pixels) as 32-bit pixels into rows of to,
// the part's top left at to_origin. A 32-bit pixel in memory order is blue,
// green, red, then 0xff: each but a row's last is four bytes of the row read
// at once (the fourth, the next pixel's blue, overwritten), the last byte by
// byte so that nothing past the row is read.
void ConvertPart(const quorvane::TPicture& picture, const QRect& part, QImage& to,
                 QPoint to_origin) {
  const int last = part.width() - 1;
  for (int y = part.top(); y <= part.bottom(); ++y) {
    const uint8_t* from = picture.ScanLine(y) + 3 * static_cast<std::size_t>(part.left());
    auto* row =
        reinterpret_cast<uint32_t*>(to.scanLine(y - part.top() + to_origin.y())) + to_origin.x();
    for (int x = 0; x < last; ++x, from += 3) {
      uint32_t bytes;
      std::memcpy(&bytes, from, sizeof bytes);
      row[x] = qFromLittleEndian(bytes) | 0xff000000u;
    }
    row[last] = 0xff000000u | uint32_t{from[2]} << 16 | uint32_t{from[1]} << 8 | from[0];
  }
}

// The image the painter paints into when it can take the picture's pixels
// as they are converted: a 32-bit opaque image at one device pixel a pixel,
// reached by a whole-pixel move (the window's backing store, as a rule);
// otherwise null. offset receives the move.
QImage* DirectTarget(QPainter& painter, QPoint& offset) {
  QPaintEngine* engine = painter.paintEngine();
  if (!engine || !engine->paintDevice() || engine->paintDevice()->devType() != QInternal::Image)
    return nullptr;
  auto* target = static_cast<QImage*>(engine->paintDevice());
  const QTransform move = painter.deviceTransform();
  if (move.type() != QTransform::TxNone && move.type() != QTransform::TxTranslate) return nullptr;
  if (target->devicePixelRatio() != 1.0 || move.dx() != std::round(move.dx()) ||
      move.dy() != std::round(move.dy()))
    return nullptr;
  if (target->format() != QImage::Format_RGB32 &&
      target->format() != QImage::Format_ARGB32_Premultiplied)
    return nullptr;
  offset = QPoint(static_cast<int>(move.dx()), static_cast<int>(move.dy()));
  return target;
}

}  // namespace

void TPictureWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QRect image(0, 0, picture_.Width(), picture_.Height());
  // Only the part to be painted is converted and drawn (the window shows 500
  // of the picture's 600 rows). The conversion from blue, green, red bytes to
  // 32-bit pixels is a plain loop here: the screen's format takes it without
  // a further conversion, and Qt's own would wake a pool of threads for it.
  // Where the painter paints into such an image (the backing store), the
  // rows go straight there, within the region to be painted; otherwise
  // through an image of the widget's own.
  // A region wholly outside the picture has only the white around it.
  const QRect part = event->rect() & image;
  QPoint offset;
  if (!part.isEmpty()) {
    if (QImage* target = DirectTarget(painter, offset)) {
      for (const QRect& r : event->region() & part) {
        const QRect on_target = r.translated(offset) & target->rect();
        if (!on_target.isEmpty())
          ConvertPart(picture_, on_target.translated(-offset), *target, on_target.topLeft());
      }
    } else {
      if (screen_.size() != image.size()) screen_ = QImage(image.size(), QImage::Format_RGB32);
      ConvertPart(picture_, part, screen_, part.topLeft());
      painter.drawImage(part.topLeft(), screen_, part);
    }
  }
  // Anything the picture does not cover stays white, like the window.
  const QRegion outside = QRegion(event->rect()) - QRegion(image);
  for (const QRect& r : outside) painter.fillRect(r, Qt::white);
}

void TPictureWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  SendDrag();
  dragging_ = true;
  drag_origin_ = event->position().toPoint();
  steps_x_ = steps_y_ = sent_x_ = sent_y_ = 0;
}

void TPictureWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  const QPoint moved = event->position().toPoint() - drag_origin_;
  // Whole steps from the press, truncated toward zero; only the new ones go
  // out, so a drag back and forth ends where the mouse ends.
  steps_x_ = moved.x() / DragStep;
  steps_y_ = moved.y() / DragStep;
  if (send_queued_ || (steps_x_ == sent_x_ && steps_y_ == sent_y_)) return;
  // Behind the events already posted: the moves among them only move the
  // target.
  send_queued_ = true;
  QMetaObject::invokeMethod(this, &TPictureWidget::SendDrag, Qt::QueuedConnection);
}

void TPictureWidget::SendDrag() {
  send_queued_ = false;
  const int dx = steps_x_ - sent_x_, dy = steps_y_ - sent_y_;
  sent_x_ = steps_x_;
  sent_y_ = steps_y_;
  if (dx != 0 || dy != 0) emit Dragged(dx, dy);
}

void TPictureWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragging_ = false;
    SendDrag();
  }
  QWidget::mouseReleaseEvent(event);
}

void TPictureWidget::wheelEvent(QWheelEvent* event) {
  event->accept();
  if (const int notches = TakeWheelNotches(*event, wheel_rest_); notches != 0)
    emit Wheeled(notches, event->modifiers() & Qt::ControlModifier);
}

void TPictureWidget::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
      return KeyStep(-1, 0, event->isAutoRepeat());
    case Qt::Key_Right:
      return KeyStep(1, 0, event->isAutoRepeat());
    case Qt::Key_Up:
      return KeyStep(0, -1, event->isAutoRepeat());
    case Qt::Key_Down:
      return KeyStep(0, 1, event->isAutoRepeat());
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      return emit KeyZoomed(1);
    case Qt::Key_Minus:
      return emit KeyZoomed(-1);
    case Qt::Key_Home:
      return emit HomeRequested();
    default:
      QWidget::keyPressEvent(event);
  }
}

void TPictureWidget::KeyStep(int horizontal, int vertical, bool repeat) {
  key_x_ += horizontal;
  key_y_ += vertical;
  if (!repeat) return SendKeySteps();
  if (keys_queued_) return;
  keys_queued_ = true;
  QMetaObject::invokeMethod(this, &TPictureWidget::SendKeySteps, Qt::QueuedConnection);
}

void TPictureWidget::SendKeySteps() {
  keys_queued_ = false;
  const int dx = key_x_, dy = key_y_;
  key_x_ = key_y_ = 0;
  if (dx != 0 || dy != 0) emit KeyTurned(dx, dy);
}
