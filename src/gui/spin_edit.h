// TSpinEdit: a one-line text field with an up and a down button, as the
// system's class library has it. Typing is free: the field holds any text
// while the user types, and its Value is that text as a whole number, not
// limited to the range. The buttons and the Up and Down keys set Value to
// Value +/- Increment brought into MinValue..MaxValue; leaving the field
// brings a typed value into the range; the wheel steps like the buttons.
// Every change of the text fires OnChange once.
#pragma once

#include <QWidget>
#include <cstdint>

class QLineEdit;
class QToolButton;
class QWheelEvent;
class TSpinLineEdit;

class TSpinEdit : public QWidget {
  Q_OBJECT

 public:
  explicit TSpinEdit(QWidget* parent = nullptr);
  ~TSpinEdit() override;

  int32_t MinValue = 0;
  int32_t MaxValue = 100;
  int32_t Increment = 1;

  // The text as a whole number, blanks around it allowed; a text that is not
  // one counts as 0, the system's MinValue (quorvane::SpinEditValue).
  int32_t Value() const;
  // Text := the value brought into the range (when MinValue < MaxValue).
  void SetValue(int32_t value);
  QString Text() const;
  void SetText(const QString& text);

  // What the buttons and the arrow keys do.
  void UpClick();
  void DownClick();

  QLineEdit* Edit() const;
  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }

 signals:
  // The text changed: by typing, by the buttons or keys, or by the correction
  // when the focus leaves the field.
  void OnChange();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The wheel steps the value as the buttons do, one step a notch.
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TSpinLineEdit;
  // The focus left the field for another control of the form.
  void Exited();
  int32_t Clamped(int64_t value) const;
  void Step(int64_t delta);
  void Wheel(QWheelEvent& event);

  // Wheel movement not yet worth a whole notch (fine-grained wheels and
  // touchpads send fractions).
  int wheel_rest_ = 0;
  TSpinLineEdit* edit_;
  QToolButton* up_;
  QToolButton* down_;
};
