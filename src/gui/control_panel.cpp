#include "gui/control_panel.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStringList>
#include <QUndoStack>
#include <QWindow>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/checked.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/settings.h"
#include "core/text_encoding.h"
#include "gui/application.h"
#include "gui/exit_event.h"
#include "gui/fonts.h"
#include "gui/formula_help.h"
#include "gui/picture_widget.h"
#include "gui/run_handler.h"
#include "gui/spin_edit.h"
#include "gui/view_window.h"

namespace {

// The designed outer size of the form and the frame around its client area
// (the view window's design shows the same allowance: 508 x 527 outside for
// a 500 x 500 client area).
constexpr int OuterWidth = 467, OuterHeight = 298;
constexpr int FrameWidth = 8, FrameHeight = 27;
// The labels' designed character height; the form's is 10.
constexpr int DesignLabelPixelSize = 15;

// One field's text as the core takes it, as PanelTexts converts every field;
// the handlers that read a few fields convert only those.
std::string CoreText(const QLineEdit& field) {
  return quorvane::Utf8ToWindows1250(field.text().toStdString());
}

// The shortest text that reads back exactly as x.
QString ShortestText(double x) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

// A formula's first message in words, for its tooltip.
QString FormulaFeedback(const quorvane::TFormulaReport& report) {
  return QString::fromStdString(quorvane::Windows1250ToUtf8(quorvane::FormulaReportWords(report)));
}

// One control of the form: its name in the design, its place and size, and a
// button's or a label's caption. The member it is kept in says its kind: a
// push button, a label, or one of the fields of quorvane::PanelFields (a line
// edit or a spin edit), which starts with the field's default text.
template <class Control>
using TMember = Control* TControl_Panel::*;
using TControlMember =
    std::variant<TMember<QPushButton>, TMember<QLabel>, TMember<QLineEdit>, TMember<TSpinEdit>>;

struct TControlRow {
  const char* Name;
  TControlMember Member;
  int Left, Top, Width, Height;
  const char* Caption = nullptr;
};

// The controls in the order of the design, which is also the tab order of
// those that take the focus.
using P = TControl_Panel;
const TControlRow ControlRows[] = {
    {"Start_Button", &P::Start_Button, 252, 7, 39, 20, "Start"},
    {"StaticText10", &P::StaticText10, 61, 7, 76, 20, "Perspective"},
    {"StaticText14", &P::StaticText14, 279, 33, 39, 20, "Scale"},
    {"StaticText15", &P::StaticText15, 233, 59, 20, 20, "x ="},
    {"StaticText16", &P::StaticText16, 233, 85, 21, 20, "y ="},
    {"EditX1", &P::EditX1, 253, 59, 39, 24},
    {"EditX2", &P::EditX2, 298, 59, 40, 24},
    {"EditY1", &P::EditY1, 253, 85, 39, 24},
    {"EditY2", &P::EditY2, 298, 85, 40, 24},
    {"Exit_Button", &P::Exit_Button, 297, 7, 40, 20, "Exit"},
    {"StaticText1", &P::StaticText1, 233, 111, 111, 20, "Parameters Limits"},
    {"EditR1", &P::EditR1, 253, 137, 39, 24},
    {"EditR2", &P::EditR2, 298, 137, 40, 24},
    {"EditS1", &P::EditS1, 253, 163, 39, 24},
    {"EditS2", &P::EditS2, 298, 163, 40, 24},
    {"StaticText2", &P::StaticText2, 233, 137, 15, 20, "r="},
    {"StaticText3", &P::StaticText3, 233, 163, 18, 20, "s="},
    {"StaticText4", &P::StaticText4, 13, 111, 39, 20, "x(r,s)="},
    {"EditRovX", &P::EditRovX, 59, 111, 150, 24},
    {"EditRovY", &P::EditRovY, 59, 137, 150, 24},
    {"EditRovZ", &P::EditRovZ, 59, 163, 150, 24},
    {"StaticText5", &P::StaticText5, 13, 137, 40, 20, "y(r,s)="},
    {"StaticText6", &P::StaticText6, 13, 163, 39, 20, "z(r,s)="},
    {"StaticText7", &P::StaticText7, 13, 33, 93, 20, "Horizont. angle"},
    {"StaticText8", &P::StaticText8, 13, 59, 86, 20, "Vertical angle"},
    {"StaticText9", &P::StaticText9, 13, 85, 69, 20, "Center Dist"},
    {"EditD", &P::EditD, 124, 85, 39, 24},
    {"StaticText13", &P::StaticText13, 168, 8, 32, 20, "Light"},
    {"EditAlfaLight", &P::EditAlfaLight, 170, 33, 41, 24},
    {"EditBetaLight", &P::EditBetaLight, 170, 59, 41, 24},
    {"SpinEditAlfa", &P::SpinEditAlfa, 124, 33, 39, 26},
    {"SpinEditBeta", &P::SpinEditBeta, 124, 59, 39, 26},
};

const char* FieldDefault(const char* name) {
  const quorvane::TPanelField* field = quorvane::FindPanelField(name);
  Q_ASSERT(field);
  return field->Default;
}

QPushButton* NewControl(std::type_identity<QPushButton>, const TControlRow& row, QWidget* form) {
  return new QPushButton(QString::fromLatin1(row.Caption), form);
}

QLabel* NewControl(std::type_identity<QLabel>, const TControlRow& row, QWidget* form) {
  auto* label = new QLabel(QString::fromLatin1(row.Caption), form);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// No field has a length limit.
QLineEdit* NewControl(std::type_identity<QLineEdit>, const TControlRow& row, QWidget* form) {
  auto* edit = new QLineEdit(QString::fromLatin1(FieldDefault(row.Name)), form);
  edit->setMaxLength(std::numeric_limits<int>::max());
  edit->setCursorPosition(0);
  return edit;
}

TSpinEdit* NewControl(std::type_identity<TSpinEdit>, const TControlRow& row, QWidget* form) {
  auto* spin_edit = new TSpinEdit(form);
  spin_edit->MinValue = quorvane::SpinMinValue;
  spin_edit->MaxValue = quorvane::SpinMaxValue;
  spin_edit->Increment = quorvane::SpinIncrement;
  spin_edit->SetValue(quorvane::SpinEditValue(FieldDefault(row.Name)));
  return spin_edit;
}

}  // namespace

TControl_Panel::TControl_Panel(TApplication& application, quorvane::TDrawing& drawing,
                               IPlatform& platform)
    : Platform(platform), application_(application), drawing_(drawing) {
  setObjectName(QStringLiteral("Control_Panel"));
  setWindowTitle(QStringLiteral("Control Panel"));
  setFont(DesignFont(10));
  move(1, 88);
  resize(OuterWidth - FrameWidth, OuterHeight - FrameHeight);
  const std::vector<QWidget*> focus_stops = CreateControls();
  FitLabelFont();
  for (std::size_t i = 1; i < focus_stops.size(); ++i)
    setTabOrder(focus_stops[i - 1], focus_stops[i]);
  ConnectControls();
  // OnCreate.
  SetDraw3D();
  connect(Draw3D->Image, &TPictureWidget::Dragged, this, &TControl_Panel::Rotate);
  connect(Draw3D->Image, &TPictureWidget::Wheeled, this,
          [this](int notches, bool eye) { eye ? Zoom(notches) : ScaleWindow(notches); });
  connect(Draw3D->Image, &TPictureWidget::KeyTurned, this, &TControl_Panel::Rotate);
  connect(Draw3D->Image, &TPictureWidget::KeyZoomed, this, &TControl_Panel::ScaleWindow);
  connect(Draw3D->Image, &TPictureWidget::HomeRequested, this, &TControl_Panel::ShowHomeView);
  connect(Draw3D, &TViewWindow::ControlPanelRequested, this, &TControl_Panel::ShowPanel);
  connect(Draw3D, &TViewWindow::ExampleChosen, this, &TControl_Panel::DrawExample);
  // A look chosen in the view window redraws as an angle change does; the
  // view stays blank until the first drawing, as designed.
  connect(Draw3D, &TViewWindow::LookChosen, this, [this] {
    if (last_drawn_) Plocha();
  });
  connect(Draw3D, &TViewWindow::AspectChosen, this, &TControl_Panel::RecordAspect);
  CreateUndoActions();
}

namespace {

// One drawing's step: the texts and the look drawn before it and by it.
// Pushed after the drawing, so its first redo does nothing.
class TDrawnStep : public QUndoCommand {
 public:
  using TState = TControl_Panel::TDrawnState;
  TDrawnStep(TControl_Panel& panel, TState before, TState after)
      : panel_(panel), before_(std::move(before)), after_(std::move(after)) {}
  void undo() override { panel_.DrawState(before_); }
  void redo() override {
    if (pushed_) panel_.DrawState(after_);
    pushed_ = true;
  }

 private:
  TControl_Panel& panel_;
  TState before_, after_;
  bool pushed_ = false;
};

}  // namespace

void TControl_Panel::CreateUndoActions() {
  undo_stack_ = new QUndoStack(this);
  UndoAction = undo_stack_->createUndoAction(Draw3D, QStringLiteral("Undo"));
  RedoAction = undo_stack_->createRedoAction(Draw3D, QStringLiteral("Redo"));
  NewAction = new QAction(QStringLiteral("New"), Draw3D);
  UndoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  RedoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  NewAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  for (QAction* action : {UndoAction, RedoAction, NewAction}) {
    action->setShortcutContext(Qt::WindowShortcut);
    action->setShortcutVisibleInContextMenu(true);
    Draw3D->addAction(action);
  }
  Draw3D->ContextMenu->insertActions(Draw3D->ControlPanelAction,
                                     {UndoAction, RedoAction, NewAction});
  Draw3D->ContextMenu->insertSeparator(Draw3D->ControlPanelAction);
  connect(NewAction, &QAction::triggered, this, [this] {
    if (MayLeaveScene && !MayLeaveScene()) return;
    SetHomeView(quorvane::TPanelTexts{});
    SetTexts(quorvane::TPanelTexts{});
    Draw3D->SetPictureLook(TPictureLook{});
    Plocha();
  });
}

void TControl_Panel::DrawState(const TDrawnState& state) {
  restoring_ = true;
  SetTexts(state.Texts);
  Draw3D->SetPictureLook(state.Look);
  Plocha();
  restoring_ = false;
}

void TControl_Panel::RecordDrawing() {
  const TDrawnState state{Texts(), Draw3D->PictureLook()};
  if (!restoring_ && last_drawn_ && !(*last_drawn_ == state))
    undo_stack_->push(new TDrawnStep(*this, *last_drawn_, state));
  last_drawn_ = state;
}

void TControl_Panel::RecordAspect() {
  // Before the first drawing there is nothing to go back to.
  if (!last_drawn_) return;
  TDrawnState state = *last_drawn_;
  state.Look.Aspect = Draw3D->Aspect();
  if (state == *last_drawn_) return;
  undo_stack_->push(new TDrawnStep(*this, *last_drawn_, state));
  last_drawn_ = state;
}

std::vector<QWidget*> TControl_Panel::CreateControls() {
  std::vector<QWidget*> focus_stops;
  for (const TControlRow& row : ControlRows) {
    QWidget* const control = std::visit(
        [&](auto member) -> QWidget* {
          using Control = std::remove_pointer_t<std::remove_reference_t<decltype(this->*member)>>;
          Control* const made = NewControl(std::type_identity<Control>(), row, this);
          this->*member = made;
          if constexpr (std::is_same_v<Control, QLineEdit>) FieldSlot(row.Name).edit = made;
          if constexpr (std::is_same_v<Control, TSpinEdit>) FieldSlot(row.Name).spin = made;
          return made;
        },
        row.Member);
    control->setObjectName(QString::fromLatin1(row.Name));
    control->setGeometry(row.Left, row.Top, row.Width, row.Height);
    if (!qobject_cast<QLabel*>(control)) focus_stops.push_back(control);
  }
  EditY2->setEnabled(false);
  return focus_stops;
}

TControl_Panel::FieldControl& TControl_Panel::FieldSlot(const char* name) {
  const quorvane::TPanelField* field = quorvane::FindPanelField(name);
  Q_ASSERT(field);
  return field_controls_[static_cast<std::size_t>(field - quorvane::PanelFields)];
}

void TControl_Panel::FitLabelFont() {
  // One face and size for every label, the largest at which each shows its
  // whole text in its designed box.
  const QList<QLabel*> labels = findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  std::vector<TLabelBox> boxes;
  for (const QLabel* l : labels) boxes.push_back({l->text(), l->size()});
  const QFont label_font = ChooseLabelFont(boxes, DesignLabelPixelSize);
  for (QLabel* l : labels) l->setFont(label_font);
}

void TControl_Panel::ConnectControls() {
  // The events, bound after the stored values are in, so that loading the
  // spin edits fires nothing.
  connect(Start_Button, &QPushButton::clicked, this, &TControl_Panel::Sroubuj);
  connect(Exit_Button, &QPushButton::clicked, this, &TControl_Panel::Exit);
  for (QLineEdit* field : {EditX1, EditX2, EditY1}) field->installEventFilter(this);
  connect(SpinEditAlfa, &TSpinEdit::OnChange, this, &TControl_Panel::Plocha);
  connect(SpinEditBeta, &TSpinEdit::OnChange, this, &TControl_Panel::Plocha);
  // Enter in any field (the spin edits' included) redraws as a change of a
  // viewing angle does.
  for (QLineEdit* field : findChildren<QLineEdit*>())
    connect(field, &QLineEdit::returnPressed, this, &TControl_Panel::Plocha);
}

TControl_Panel::~TControl_Panel() {
  // No handler may run while the controls are being destroyed.
  for (QObject* child : findChildren<QObject*>()) {
    child->removeEventFilter(this);
    disconnect(child, nullptr, this, nullptr);
  }
  if (Draw3D) {
    disconnect(Draw3D->Image, nullptr, this, nullptr);
    disconnect(Draw3D, nullptr, this, nullptr);
  }
}

quorvane::TPanelTexts TControl_Panel::Texts() const {
  quorvane::TPanelTexts texts;
  for (std::size_t i = 0; i < field_controls_.size(); ++i) {
    const FieldControl& control = field_controls_[i];
    texts.*quorvane::PanelFields[i].Text =
        (control.spin ? control.spin->Text() : control.edit->text()).toStdString();
  }
  return texts;
}

void TControl_Panel::SetTexts(const quorvane::TPanelTexts& texts) {
  for (std::size_t i = 0; i < field_controls_.size(); ++i) {
    const FieldControl& control = field_controls_[i];
    const QString text = QString::fromStdString(texts.*quorvane::PanelFields[i].Text);
    if (control.spin) {
      const QSignalBlocker quiet(control.spin);
      control.spin->SetText(text);
    } else {
      control.edit->setText(text);
      control.edit->setCursorPosition(0);
    }
  }
}

quorvane::TPanelTexts TControl_Panel::PanelTexts() const {
  return quorvane::Windows1250Texts(Texts());
}

void TControl_Panel::SetDraw3D() {
  Draw3D = application_.CreateForm<TViewWindow>(drawing_, Platform);
  Draw3D->resize(500, Draw3D->height());
  Draw3D->resize(Draw3D->width(), 500);
  Draw3D->SetPictureSize(500, 600);
  // Top, then Left: a form's place is its frame's. The window is already on
  // the screen, where a window manager may not have framed it yet, so the
  // frame's place is also asked of the platform as such, rather than only
  // worked out from margins not yet known.
  auto move_frame = [this](QPoint place) {
    Draw3D->move(place);
    if (QWindow* window = Draw3D->windowHandle()) window->setFramePosition(place);
  };
  move_frame({Draw3D->frameGeometry().x(), 40});
  move_frame({400, Draw3D->frameGeometry().y()});
  Draw3D->setWindowTitle(QStringLiteral("Quorvane"));
  Draw3D->setVisible(true);
}

void TControl_Panel::SetY2() {
  RunHandler(Platform, [this] {
    const std::string y2 = drawing_.SetY2(CoreText(*EditX1), CoreText(*EditX2), CoreText(*EditY1),
                                          Draw3D->width(), Draw3D->height());
    EditY2->setText(QString::fromUtf8(quorvane::Windows1250ToUtf8(y2).c_str()));
  });
}

void TControl_Panel::Exit() {
  if (MayLeaveScene && !MayLeaveScene()) return;
  Draw3D->setVisible(false);
  Platform.Terminate(0);
}

void TControl_Panel::Plocha() { Draw(false); }

void TControl_Panel::Sroubuj() { Draw(true); }

void TControl_Panel::Draw(bool build_up) {
  // The busy cursor over both windows while the drawing runs.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  const auto end_drawing = qScopeGuard([this] { Draw3D->EndDrawing(); });
  RunHandler(Platform, [&] {
    const quorvane::TPanelTexts texts = PanelTexts();
    Draw3D->BeginDrawing(texts, build_up);
    try {
      try {
        if (build_up)
          drawing_.Sroubuj(texts, *Draw3D);
        else
          drawing_.Plocha(texts, *Draw3D);
      } catch (const std::bad_alloc&) {
        // Memory that was not there leaves the picture cleared (the box
        // says why), and nothing of that drawing to save.
        Draw3D->ForgetDrawing();
        throw;
      }
    } catch (const quorvane::FloatFault& fault) {
      // The designed box's message, with where the fault arose under it.
      const QString place = QString::fromStdString(
          quorvane::Windows1250ToUtf8(quorvane::FaultPlaceWords(fault.Place(), texts)));
      ShowFieldMarks(QString::fromUtf8(fault.what()) + QLatin1Char('\n') + place);
      ShowSpinEditNotes();
      Platform.ShowFaultBox(QString::fromUtf8(fault.what()), place);
      return;
    } catch (...) {
      ShowFieldMarks(QString());
      ShowSpinEditNotes();
      throw;
    }
    ShowFieldMarks(QString());
    ShowSpinEditNotes();
  });
  if (undo_stack_) RecordDrawing();
}

void TControl_Panel::ShowSpinEditNotes() {
  // As designed the text stays until the field is left, and the field looks
  // as designed; its tooltip says which angle a text that is no number was
  // drawn with.
  for (TSpinEdit* spin : {SpinEditAlfa, SpinEditBeta}) {
    QLineEdit* edit = spin->Edit();
    const std::string text = spin->Text().toStdString();
    if (quorvane::SpinEditNumber(text)) {
      edit->setToolTip(QString());
      continue;
    }
    edit->setToolTip(QStringLiteral("\"%1\" is not a number: the angle drawn is %2")
                         .arg(spin->Text())
                         .arg(quorvane::SpinEditValue(text)));
  }
}

void TControl_Panel::ShowFieldMarks(const QString& fault_feedback) {
  const quorvane::TFaultPlace& place = drawing_.FaultPlace();
  const bool placed_in_field = place.Where == quorvane::TFaultPlace::TWhere::Formula ||
                               place.Where == quorvane::TFaultPlace::TWhere::Field;
  const int32_t formula_x = quorvane::PanelFieldIndex(&quorvane::TPanelTexts::EditRovX);
  for (std::size_t i = 0; i < field_controls_.size(); ++i) {
    QLineEdit* const field = field_controls_[i].edit;
    if (!field) continue;  // a spin edit: ShowSpinEditNotes
    QStringList feedback;
    const int32_t formula = static_cast<int32_t>(i) - formula_x;
    if (formula >= 0 && formula < 3 && drawing_.Reports()[formula].Failed())
      feedback << FormulaFeedback(drawing_.Reports()[formula]);
    if (placed_in_field && place.Field == static_cast<int32_t>(i) && !fault_feedback.isEmpty())
      feedback << fault_feedback;
    if (feedback.isEmpty()) {
      if (!field->styleSheet().isEmpty()) {
        field->setStyleSheet(QString());
        // Taking the style sheet away leaves the application's font on the
        // field; an empty font makes it take the form's again.
        field->setFont(QFont());
      }
      field->setToolTip(QString());
      continue;
    }
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid red; }"));
    field->setToolTip(feedback.join(QLatin1Char('\n')));
  }
}

void TControl_Panel::Rotate(int horizontal_steps, int vertical_steps) {
  // Through the spin edits' own steps (each within its range, as a click on
  // their buttons), all of them before one redraw at the angles they reach;
  // downward raises the vertical angle. Steps that change neither text draw
  // nothing.
  bool changed = false;
  for (auto [spin, steps] :
       {std::pair{SpinEditAlfa, horizontal_steps}, std::pair{SpinEditBeta, vertical_steps}}) {
    const QString before = spin->Text();
    const QSignalBlocker quiet(spin);
    for (; steps > 0; --steps) spin->UpClick();
    for (; steps < 0; ++steps) spin->DownClick();
    changed = changed || spin->Text() != before;
  }
  if (changed) Plocha();
}

void TControl_Panel::Zoom(int notches) {
  // The new distance is written as the shortest text that reads back to it,
  // so the drawing uses exactly the product. A text that cannot be read, or a
  // product beyond the Double range, leaves the field as it is; the redraw
  // then reports what the text gives, as Enter would.
  try {
    double distance = quorvane::TextToReal(CoreText(*EditD));
    for (; notches > 0; --notches) distance /= ZoomFactor;
    for (; notches < 0; ++notches) distance *= ZoomFactor;
    if (std::isfinite(distance)) EditD->setText(ShortestText(distance));
  } catch (const quorvane::FloatFault&) {
  }
  Plocha();
}

void TControl_Panel::ScaleWindow(int notches) {
  // Each half-width about the window's centre is divided by ZoomFactor a
  // notch away from the user (the picture grows) and multiplied toward; the
  // four texts are the shortest that read back to the new edges. A text that
  // cannot be read or an edge beyond the Double range leaves all four.
  QLineEdit* const edges[] = {EditX1, EditX2, EditY1, EditY2};
  try {
    double at[4];
    for (int i = 0; i < 4; ++i) at[i] = quorvane::TextToReal(CoreText(*edges[i]));
    double factor = 1.0;
    for (; notches > 0; --notches) factor /= ZoomFactor;
    for (; notches < 0; ++notches) factor *= ZoomFactor;
    double scaled[4];
    for (int axis = 0; axis < 2; ++axis) {
      const double low = at[2 * axis], high = at[2 * axis + 1];
      const double centre = low / 2 + high / 2, half = high / 2 - low / 2;
      scaled[2 * axis] = centre - half * factor;
      scaled[2 * axis + 1] = centre + half * factor;
    }
    if (std::all_of(std::begin(scaled), std::end(scaled),
                    [](double x) { return std::isfinite(x); }))
      for (int i = 0; i < 4; ++i) edges[i]->setText(ShortestText(scaled[i]));
  } catch (const quorvane::FloatFault&) {
  }
  Plocha();
}

void TControl_Panel::DrawExample(int n) {
  SetTexts(WithExample(FormulaExamples()[static_cast<std::size_t>(n)], Texts()));
  Plocha();
}

void TControl_Panel::SetHomeView(const quorvane::TPanelTexts& texts) { home_ = texts; }

void TControl_Panel::ShowHomeView() {
  quorvane::TPanelTexts texts = Texts();
  for (std::string quorvane::TPanelTexts::*view :
       {&quorvane::TPanelTexts::SpinEditAlfa, &quorvane::TPanelTexts::SpinEditBeta,
        &quorvane::TPanelTexts::EditD, &quorvane::TPanelTexts::EditX1,
        &quorvane::TPanelTexts::EditX2, &quorvane::TPanelTexts::EditY1,
        &quorvane::TPanelTexts::EditY2})
    texts.*view = home_.*view;
  SetTexts(texts);
  Plocha();
}

void TControl_Panel::ShowPanel() {
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

bool TControl_Panel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut &&
      (watched == EditX1 || watched == EditX2 || watched == EditY1) &&
      IsControlExit(*static_cast<QFocusEvent*>(event)))
    SetY2();
  return QWidget::eventFilter(watched, event);
}
