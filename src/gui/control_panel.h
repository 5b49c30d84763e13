// The control panel: every input of the program as a field, and the handlers
// its events run. A handler reads the fields, calls the core and shows the
// result; a fault ends it and goes to the error box.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "core/drawing.h"
#include "gui/picture_menu.h"

class IPlatform;
class QAction;
class QLabel;
class QUndoStack;
class QLineEdit;
class QPushButton;
class TApplication;
class TSpinEdit;
class TViewWindow;

// TControl_Panel: the control panel form, named as in the design.
class TControl_Panel : public QWidget {
  Q_OBJECT

 public:
  // Creates the controls, then runs SetDraw3D, which creates the view window
  // through the application; every handler draws on the drawing.
  TControl_Panel(TApplication& application, quorvane::TDrawing& drawing, IPlatform& platform);

  // What the handlers ask of the system: the end, the error box; the view
  // window gets the same.
  IPlatform& Platform;
  ~TControl_Panel() override;

  // The controls, in the order of creation.
  QPushButton* Start_Button;
  QLabel* StaticText10;
  QLabel* StaticText14;
  QLabel* StaticText15;
  QLabel* StaticText16;
  QLineEdit* EditX1;
  QLineEdit* EditX2;
  QLineEdit* EditY1;
  QLineEdit* EditY2;
  QPushButton* Exit_Button;
  QLabel* StaticText1;
  QLineEdit* EditR1;
  QLineEdit* EditR2;
  QLineEdit* EditS1;
  QLineEdit* EditS2;
  QLabel* StaticText2;
  QLabel* StaticText3;
  QLabel* StaticText4;
  QLineEdit* EditRovX;
  QLineEdit* EditRovY;
  QLineEdit* EditRovZ;
  QLabel* StaticText5;
  QLabel* StaticText6;
  QLabel* StaticText7;
  QLabel* StaticText8;
  QLabel* StaticText9;
  QLineEdit* EditD;
  QLabel* StaticText13;
  QLineEdit* EditAlfaLight;
  QLineEdit* EditBetaLight;
  TSpinEdit* SpinEditAlfa;
  TSpinEdit* SpinEditBeta;

  // Draw3D: the view window (named as the design's form), created by
  // SetDraw3D.
  TViewWindow* Draw3D = nullptr;

  // The sixteen fields' texts as typed (UTF-8), each in its member of
  // quorvane::TPanelTexts.
  quorvane::TPanelTexts Texts() const;
  // Puts each text into its field, the cursor at its start. The spin edits
  // fire no OnChange, so nothing is drawn.
  void SetTexts(const quorvane::TPanelTexts& texts);
  // The fields' texts as the core takes them (Windows-1250): Texts()
  // converted by quorvane::Windows1250Texts.
  quorvane::TPanelTexts PanelTexts() const;

  // The handlers. SetDraw3D: creates and places the view window (OnCreate).
  // SetY2: sets EditY2 on leaving EditX1, EditX2 or EditY1. Exit: ends the
  // program. Plocha: the full redraw on a change of either viewing angle.
  // Sroubuj: the build-up that Start runs.
  void SetDraw3D();
  void SetY2();
  void Exit();
  void Plocha();
  void Sroubuj();

  // The wheel over the picture multiplies Center Dist by this for each notch
  // toward the user and divides it for each notch away (the eye comes
  // nearer).
  static constexpr double ZoomFactor = 1.25;
  // The wheel (without Ctrl) and + and - over the picture: the world window
  // x1..x2, y1..y2 scaled about its centre, ZoomFactor a notch, then drawn.
  void ScaleWindow(int notches);
  // Home over the picture: the angles, the distance and the world window of
  // the scene opened last (or of the defaults), drawn.
  void ShowHomeView();
  void SetHomeView(const quorvane::TPanelTexts& texts);
  // Example n of the formula reference: its formulas and limits into the
  // fields, drawn.
  void DrawExample(int n);
  // Undo and Redo (Ctrl+Z, Ctrl+Shift+Z) of the texts and the look, one
  // step a drawing and one an aspect chosen; New (Ctrl+N): the defaults and
  // the designed look and aspect, drawn. Actions of the view window.
  QAction* UndoAction = nullptr;
  QAction* RedoAction = nullptr;
  QAction* NewAction = nullptr;
  // Asked before New and Exit: false keeps everything as it is.
  std::function<bool()> MayLeaveScene;
  // What one step of Undo brings back: the texts in the fields and the look
  // and the aspect of the view window.
  struct TDrawnState {
    quorvane::TPanelTexts Texts;
    TPictureLook Look;
    bool operator==(const TDrawnState&) const = default;
  };
  // Puts the texts into the fields and the look into the view window and
  // draws them, as a step of Undo or Redo (which records no step of its own).
  void DrawState(const TDrawnState& state);

  // What the last drawing counted and which formulas reported an error.
  const quorvane::TDrawStats& LastStats() const { return drawing_.Stats(); }
  const std::array<quorvane::TFormulaReport, 3>& LastReports() const { return drawing_.Reports(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The constructor's steps: the controls of the design (returning those
  // that take the focus, in their tab order), the labels' font, the
  // controls' events.
  std::vector<QWidget*> CreateControls();
  void FitLabelFont();
  void ConnectControls();
  // The build-up (Sroubuj) or the full redraw (Plocha) on the drawing.
  void Draw(bool build_up);
  // Frames in red, with a tooltip saying why, each formula that gave a
  // domain error in the last drawing and the field its fault arose in (the
  // fault's message and place as fault_feedback, empty when none ended it);
  // takes the frame and the tooltip off every other line edit.
  void ShowFieldMarks(const QString& fault_feedback);
  // A spin edit whose text is no number: a tooltip naming the angle drawn;
  // cleared once it is a number again.
  void ShowSpinEditNotes();
  void Rotate(int horizontal_steps, int vertical_steps);
  // The view Home brings back.
  quorvane::TPanelTexts home_;
  void CreateUndoActions();
  // After a drawing: a step from the texts and the look drawn last to
  // these. After an aspect chosen: a step to the same texts and the new
  // aspect, which draws nothing.
  void RecordDrawing();
  void RecordAspect();
  QUndoStack* undo_stack_ = nullptr;
  std::optional<TDrawnState> last_drawn_;
  bool restoring_ = false;
  void Zoom(int notches);
  void ShowPanel();

  // The control of each of quorvane::PanelFields, in its order: a line edit
  // or a spin edit.
  struct FieldControl {
    QLineEdit* edit = nullptr;
    TSpinEdit* spin = nullptr;
  };
  std::array<FieldControl, std::size(quorvane::PanelFields)> field_controls_;
  // The slot of the field whose control is named name.
  FieldControl& FieldSlot(const char* name);

  TApplication& application_;
  quorvane::TDrawing& drawing_;
};
