// The image control of the view window: shows the 24-bit picture pixel for
// pixel, with no scaling and no smoothing (on a high-density screen each
// picture pixel becomes a crisp block of device pixels).
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

namespace quorvane {
class TPicture;
}

class TPictureWidget : public QWidget {
  Q_OBJECT

 public:
  TPictureWidget(const quorvane::TPicture& picture, QWidget* parent);

  // The picture's bytes as an image (a copy, independent of the picture).
  QImage ToImage() const;

  // Movement of a left-button drag, in pixels, that makes one step.
  static constexpr int DragStep = 10;

 signals:
  // A left-button drag crossed DragStep pixels: horizontal steps to the
  // right, vertical steps downward (negative for the other way). Sent once
  // the moves already waiting have been taken in (and at the release), so
  // that moves which come faster than the redraws they cause are drawn
  // once, at the angle of the latest, rather than one after another.
  void Dragged(int horizontal_steps, int vertical_steps);
  // The wheel turned by whole notches: positive away from the user; with
  // eye when Ctrl was held.
  void Wheeled(int notches, bool eye);
  // Over the picture: an arrow key turned the view by steps as a drag does
  // (horizontal to the right, vertical downward), + or - zoomed by notches
  // as the wheel does, Home asked for the starting view. The steps of a held
  // key's repeats are sent as a drag's are, once the events waiting have
  // been taken in.
  void KeyTurned(int horizontal_steps, int vertical_steps);
  void KeyZoomed(int notches);
  void HomeRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // A view of the picture's bytes, valid while the picture is not resized.
  QImage View() const;
  // The picture in the screen's pixel format, as far as it was last painted.
  QImage screen_;

  // Sends the steps not yet sent, if any.
  void SendDrag();
  // An arrow key's step: sent at once, or with a repeat's after the events
  // waiting (the steps not yet sent in key_x_, key_y_).
  void KeyStep(int horizontal, int vertical, bool repeat);
  void SendKeySteps();
  int key_x_ = 0, key_y_ = 0;
  bool keys_queued_ = false;

  const quorvane::TPicture& picture_;
  bool dragging_ = false;
  QPoint drag_origin_;
  // The whole steps from the press, and those of them sent.
  int steps_x_ = 0, steps_y_ = 0;
  int sent_x_ = 0, sent_y_ = 0;
  bool send_queued_ = false;
  int wheel_rest_ = 0;
};
