#include "gui/control_panel.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "core/checked.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/settings.h"
#include "core/text_encoding.h"
#include "gui/application.h"
#include "gui/exit_event.h"
#include "gui/fonts.h"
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

std::string FieldText(const QString& text) {
  return quorvane::Utf8ToWindows1250(text.toUtf8().toStdString());
}

// The shortest text that reads back exactly as x.
QString ShortestText(double x) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

// "message: meaning (at r = R, s = S)": the evaluator's Czech message, what it
// means in English, and the corner where it was first given.
QString FormulaFeedback(const quorvane::TFormulaReport& report) {
  const QString text =
      QString::fromUtf8(quorvane::Windows1250ToUtf8(report.Message->Czech).c_str()) +
      QStringLiteral(": ") + QString::fromLatin1(report.Message->English);
  return QStringLiteral("%1 (at r = %2, s = %3)")
      .arg(text, ShortestText(report.R), ShortestText(report.S));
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

  auto place = [this](QWidget* control, const char* name, int left, int top, int width,
                      int height) {
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(left, top, width, height);
  };
  auto button = [&](const char* name, int left, int top, int width, int height,
                    const char* caption) {
    auto* control = new QPushButton(QString::fromLatin1(caption), this);
    place(control, name, left, top, width, height);
    return control;
  };
  auto label = [&](const char* name, int left, int top, int width, int height,
                   const char* caption) {
    auto* control = new QLabel(QString::fromLatin1(caption), this);
    control->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(control, name, left, top, width, height);
    return control;
  };
  // A field's default text comes from its row of the table, which also
  // remembers the control for PanelTexts.
  auto field = [this](const char* name) -> std::pair<const quorvane::TPanelField&, FieldControl&> {
    const quorvane::TPanelField* row = quorvane::FindPanelField(name);
    Q_ASSERT(row);
    return {*row, field_controls_[static_cast<std::size_t>(row - quorvane::PanelFields)]};
  };
  auto edit = [&](const char* name, int left, int top, int width, int height) {
    const auto [row, slot] = field(name);
    auto* control = new QLineEdit(QString::fromLatin1(row.Default), this);
    control->setMaxLength(std::numeric_limits<int>::max());
    control->setCursorPosition(0);
    place(control, name, left, top, width, height);
    slot.edit = control;
    return control;
  };
  auto spin_edit = [&](const char* name, int left, int top, int width, int height) {
    const auto [row, slot] = field(name);
    auto* control = new TSpinEdit(this);
    control->MinValue = quorvane::SpinMinValue;
    control->MaxValue = quorvane::SpinMaxValue;
    control->Increment = quorvane::SpinIncrement;
    control->SetValue(quorvane::SpinEditValue(row.Default));
    place(control, name, left, top, width, height);
    slot.spin = control;
    return control;
  };

  // The controls in the order of the design, which is also the tab order of
  // those that take the focus.
  Start_Button = button("Start_Button", 252, 7, 39, 20, "Start");
  StaticText10 = label("StaticText10", 61, 7, 76, 20, "Perspective");
  StaticText14 = label("StaticText14", 279, 33, 39, 20, "Scale");
  StaticText15 = label("StaticText15", 233, 59, 20, 20, "x =");
  StaticText16 = label("StaticText16", 233, 85, 21, 20, "y =");
  EditX1 = edit("EditX1", 253, 59, 39, 24);
  EditX2 = edit("EditX2", 298, 59, 40, 24);
  EditY1 = edit("EditY1", 253, 85, 39, 24);
  EditY2 = edit("EditY2", 298, 85, 40, 24);
  EditY2->setEnabled(false);
  Exit_Button = button("Exit_Button", 297, 7, 40, 20, "Exit");
  StaticText1 = label("StaticText1", 233, 111, 111, 20, "Parameters Limits");
  EditR1 = edit("EditR1", 253, 137, 39, 24);
  EditR2 = edit("EditR2", 298, 137, 40, 24);
  EditS1 = edit("EditS1", 253, 163, 39, 24);
  EditS2 = edit("EditS2", 298, 163, 40, 24);
  StaticText2 = label("StaticText2", 233, 137, 15, 20, "r=");
  StaticText3 = label("StaticText3", 233, 163, 18, 20, "s=");
  StaticText4 = label("StaticText4", 13, 111, 39, 20, "x(r,s)=");
  EditRovX = edit("EditRovX", 59, 111, 150, 24);
  EditRovY = edit("EditRovY", 59, 137, 150, 24);
  EditRovZ = edit("EditRovZ", 59, 163, 150, 24);
  StaticText5 = label("StaticText5", 13, 137, 40, 20, "y(r,s)=");
  StaticText6 = label("StaticText6", 13, 163, 39, 20, "z(r,s)=");
  StaticText7 = label("StaticText7", 13, 33, 93, 20, "Horizont. angle");
  StaticText8 = label("StaticText8", 13, 59, 86, 20, "Vertical angle");
  StaticText9 = label("StaticText9", 13, 85, 69, 20, "Center Dist");
  EditD = edit("EditD", 124, 85, 39, 24);
  StaticText13 = label("StaticText13", 168, 8, 32, 20, "Light");
  EditAlfaLight = edit("EditAlfaLight", 170, 33, 41, 24);
  EditBetaLight = edit("EditBetaLight", 170, 59, 41, 24);
  SpinEditAlfa = spin_edit("SpinEditAlfa", 124, 33, 39, 26);
  SpinEditBeta = spin_edit("SpinEditBeta", 124, 59, 39, 26);

  // One face and size for every label, the largest at which each shows its
  // whole text in its designed box.
  const QList<QLabel*> labels = findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  std::vector<TLabelBox> boxes;
  for (const QLabel* l : labels) boxes.push_back({l->text(), l->size()});
  const QFont label_font = ChooseLabelFont(boxes, DesignLabelPixelSize);
  for (QLabel* l : labels) l->setFont(label_font);

  QWidget* const tab_order[] = {Start_Button,  EditX1,       EditX2,      EditY1, EditY2,
                                Exit_Button,   EditR1,       EditR2,      EditS1, EditS2,
                                EditRovX,      EditRovY,     EditRovZ,    EditD,  EditAlfaLight,
                                EditBetaLight, SpinEditAlfa, SpinEditBeta};
  for (std::size_t i = 1; i < std::size(tab_order); ++i)
    setTabOrder(tab_order[i - 1], tab_order[i]);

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

  // OnCreate.
  SetDraw3D();
  connect(Draw3D->Image, &TPictureWidget::Dragged, this, &TControl_Panel::Rotate);
  connect(Draw3D->Image, &TPictureWidget::Wheeled, this, &TControl_Panel::Zoom);
  connect(Draw3D, &TViewWindow::ControlPanelRequested, this, &TControl_Panel::ShowPanel);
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

quorvane::TPanelTexts TControl_Panel::PanelTexts() const {
  quorvane::TPanelTexts panel;
  for (std::size_t i = 0; i < field_controls_.size(); ++i) {
    const FieldControl& control = field_controls_[i];
    panel.*quorvane::PanelFields[i].Text =
        FieldText(control.spin ? control.spin->Text() : control.edit->text());
  }
  return panel;
}

void TControl_Panel::SetDraw3D() {
  Draw3D = application_.CreateForm<TViewWindow>(drawing_.Draw3D, Platform);
  Draw3D->resize(500, Draw3D->height());
  Draw3D->resize(Draw3D->width(), 500);
  Draw3D->SetPictureSize(500, 600);
  // The view window keeps the painted triangles for its vector and large
  // pictures.
  drawing_.Sink = &Draw3D->Triangles;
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
    const std::string y2 =
        drawing_.SetY2(FieldText(EditX1->text()), FieldText(EditX2->text()),
                       FieldText(EditY1->text()), Draw3D->width(), Draw3D->height());
    EditY2->setText(QString::fromUtf8(quorvane::Windows1250ToUtf8(y2).c_str()));
  });
}

void TControl_Panel::Exit() {
  Draw3D->setVisible(false);
  Platform.Terminate(0);
}

void TControl_Panel::Plocha() { Draw(false); }

void TControl_Panel::Sroubuj() { Draw(true); }

void TControl_Panel::Draw(bool build_up) {
  RunHandler(Platform, [&] {
    try {
      if (build_up)
        drawing_.Sroubuj(PanelTexts(), *Draw3D);
      else
        drawing_.Plocha(PanelTexts(), *Draw3D);
    } catch (...) {
      ShowFormulaReports();
      throw;
    }
    ShowFormulaReports();
  });
}

void TControl_Panel::ShowFormulaReports() {
  QLineEdit* fields[] = {EditRovX, EditRovY, EditRovZ};
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    const quorvane::TFormulaReport& report = drawing_.Reports[i];
    if (!report.Failed) {
      if (!fields[i]->styleSheet().isEmpty()) {
        fields[i]->setStyleSheet(QString());
        // Taking the style sheet away leaves the application's font on the
        // field; an empty font makes it take the form's again.
        fields[i]->setFont(QFont());
      }
      fields[i]->setToolTip(QString());
      continue;
    }
    fields[i]->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid red; }"));
    fields[i]->setToolTip(FormulaFeedback(report));
  }
}

void TControl_Panel::Rotate(int horizontal_steps, int vertical_steps) {
  // Through the spin edits' own steps, so that each step redraws as a click on
  // their buttons would; downward raises the vertical angle.
  for (; horizontal_steps > 0; --horizontal_steps) SpinEditAlfa->UpClick();
  for (; horizontal_steps < 0; ++horizontal_steps) SpinEditAlfa->DownClick();
  for (; vertical_steps > 0; --vertical_steps) SpinEditBeta->UpClick();
  for (; vertical_steps < 0; ++vertical_steps) SpinEditBeta->DownClick();
}

void TControl_Panel::Zoom(int notches) {
  // The new distance is written as the shortest text that reads back to it,
  // so the drawing uses exactly the product. A text that cannot be read, or a
  // product beyond the Double range, leaves the field as it is; the redraw
  // then reports what the text gives, as Enter would.
  try {
    double distance = quorvane::TextToReal(FieldText(EditD->text()));
    for (; notches > 0; --notches) distance /= ZoomFactor;
    for (; notches < 0; ++notches) distance *= ZoomFactor;
    if (std::isfinite(distance)) EditD->setText(ShortestText(distance));
  } catch (const quorvane::FloatFault&) {
  }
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
