#include "gui/spin_edit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <limits>

#include "core/settings.h"
#include "core/text_encoding.h"
#include "gui/exit_event.h"
#include "gui/wheel_notches.h"

// The field part of the spin edit: the arrow keys step the value, and a
// focus-out that leaves the control corrects it.
class TSpinLineEdit : public QLineEdit {
 public:
  TSpinLineEdit(TSpinEdit* owner) : QLineEdit(owner), owner_(owner) {}
  // The owner is being destroyed: no more calls into it.
  void Detach() { owner_ = nullptr; }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (owner_ && event->modifiers() == Qt::NoModifier) {
      if (event->key() == Qt::Key_Up) {
        owner_->UpClick();
        return;
      }
      if (event->key() == Qt::Key_Down) {
        owner_->DownClick();
        return;
      }
    }
    QLineEdit::keyPressEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QLineEdit::focusOutEvent(event);
    if (owner_ && IsControlExit(*event)) owner_->Exited();
  }

 private:
  TSpinEdit* owner_;
};

namespace {

// Width of the button column inside the field's right edge.
constexpr int ButtonWidth = 13;

QToolButton* MakeButton(QWidget* parent, Qt::ArrowType arrow) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  // The buttons never take the focus; a press gives it to the field.
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoRepeat(true);
  button->setAutoRepeatDelay(400);
  button->setAutoRepeatInterval(100);
  return button;
}

}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent)
    : QWidget(parent),
      edit_(new TSpinLineEdit(this)),
      up_(MakeButton(this, Qt::UpArrow)),
      down_(MakeButton(this, Qt::DownArrow)) {
  setFocusProxy(edit_);
  setFocusPolicy(edit_->focusPolicy());
  edit_->setTextMargins(0, 0, ButtonWidth, 0);
  edit_->setMaxLength(std::numeric_limits<int>::max());
  edit_->setText(QStringLiteral("0"));
  for (QToolButton* button : {up_, down_})
    connect(button, &QToolButton::pressed, this, [this] {
      if (edit_->isEnabled() && !edit_->hasFocus()) edit_->setFocus(Qt::MouseFocusReason);
    });
  connect(up_, &QToolButton::clicked, this, &TSpinEdit::UpClick);
  connect(down_, &QToolButton::clicked, this, &TSpinEdit::DownClick);
  connect(edit_, &QLineEdit::textChanged, this, &TSpinEdit::OnChange);
  for (QWidget* part :
       {static_cast<QWidget*>(edit_), static_cast<QWidget*>(up_), static_cast<QWidget*>(down_)})
    part->installEventFilter(this);
}

TSpinEdit::~TSpinEdit() {
  for (QWidget* part :
       {static_cast<QWidget*>(edit_), static_cast<QWidget*>(up_), static_cast<QWidget*>(down_)})
    part->removeEventFilter(this);
  disconnect(edit_, nullptr, this, nullptr);
  edit_->Detach();
}

QLineEdit* TSpinEdit::Edit() const { return edit_; }

QString TSpinEdit::Text() const { return edit_->text(); }

void TSpinEdit::SetText(const QString& text) { edit_->setText(text); }

int32_t TSpinEdit::Value() const {
  return quorvane::SpinEditValue(quorvane::Utf8ToWindows1250(Text().toUtf8().toStdString()));
}

int32_t TSpinEdit::Clamped(int64_t value) const {
  if (MinValue < MaxValue) value = std::clamp<int64_t>(value, MinValue, MaxValue);
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

void TSpinEdit::SetValue(int32_t value) {
  // QLineEdit reports a change only when the text differs, so stepping at an
  // end of the range fires nothing.
  SetText(QString::number(Clamped(value)));
}

void TSpinEdit::Step(int64_t delta) {
  if (!edit_->isEnabled()) return;
  SetText(QString::number(Clamped(int64_t{Value()} + delta)));
}

void TSpinEdit::UpClick() { Step(Increment); }

void TSpinEdit::DownClick() { Step(-int64_t{Increment}); }

void TSpinEdit::Exited() {
  const int32_t value = Value();
  if (Clamped(value) != value) SetValue(value);
}

void TSpinEdit::wheelEvent(QWheelEvent* event) { Wheel(*event); }

bool TSpinEdit::eventFilter(QObject* watched, QEvent* event) {
  // The wheel over the field or a button is the spin edit's, whichever of its
  // parts the pointer is on.
  if (event->type() == QEvent::Wheel && (watched == edit_ || watched == up_ || watched == down_)) {
    Wheel(*static_cast<QWheelEvent*>(event));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TSpinEdit::Wheel(QWheelEvent& event) {
  if (!edit_->isEnabled()) {
    event.ignore();
    return;
  }
  event.accept();
  // Each notch is a step of its own, and so a change of its own.
  for (int notches = TakeWheelNotches(event, wheel_rest_); notches != 0;) {
    if (notches > 0) {
      UpClick();
      --notches;
    } else {
      DownClick();
      ++notches;
    }
  }
}

void TSpinEdit::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  edit_->setGeometry(0, 0, width(), height());
  // The two buttons share the field's inner height, inside its frame.
  const int inner = std::max(2, height() - 4);
  const int upper = inner / 2;
  up_->setGeometry(width() - ButtonWidth - 2, 2, ButtonWidth, upper);
  down_->setGeometry(width() - ButtonWidth - 2, 2 + upper, ButtonWidth, inner - upper);
  up_->raise();
  down_->raise();
}
