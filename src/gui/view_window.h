// The view window: a form that shows the picture of the drawing's view state
// (quorvane::TDrawing::Draw3D). It is what the drawing roads show, repaint
// and pause.
#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>

#include "core/draw3d.h"
#include "core/drawing.h"
#include "core/triangle_sink.h"
#include "core/view_window.h"
#include "gui/picture_menu.h"

class IPlatform;
class QAction;
class QMenu;
class TFormulaHelp;
class TPictureWidget;

class TViewWindow : public QWidget, public quorvane::IViewWindow {
  Q_OBJECT

 public:
  TViewWindow(quorvane::TDrawing& drawing, IPlatform& platform, QWidget* parent = nullptr);

  // The view state and the picture of the program's drawing.
  const quorvane::TDraw3D& View;
  // The pause, the file dialog and the error box.
  IPlatform& Platform;
  // Before and after each drawing of the panel's texts. The designed road
  // and the build-up hand the window every triangle they paint; a redraw
  // beyond the designed drawing (an angle change while the surface is
  // dragged) paints without them, which spares a tenth of its time, and the
  // window notes what it drew instead: PaintedTriangles draws that again on
  // objects of its own, with the triangles, when a file needs them.
  void BeginDrawing(const quorvane::TPanelTexts& texts, bool build_up);
  void EndDrawing();
  // After a drawing that ran out of memory, which leaves the picture
  // cleared: the window shows the cleared picture and forgets that
  // drawing's triangles, so that a file saved then is what it shows.
  void ForgetDrawing();
  // The triangles of the picture as it stands, for the vector and large
  // pictures; before the first drawing, none on white.
  quorvane::TTrianglePicture PaintedTriangles();

  // The panel at the top left, the image in it showing the picture, and the
  // hidden second image that nothing draws into.
  QWidget* Panel;
  TPictureWidget* Image;
  QWidget* MemoryImage;

  // Sizes the picture, the panel and the image to width x height.
  void SetPictureSize(int32_t width, int32_t height);

  // quorvane::IViewWindow
  void Show() override;
  // Repaints the image at once, handling no other event.
  void Repaint() override;
  // Holds the thread (the platform's sleep).
  void Pause(int32_t milliseconds) override;

  // The commands of the picture's context menu. Each is also an action of
  // the window, so its shortcut works while the window has the focus.
  QAction* SavePictureAction;   // Ctrl+S
  QAction* CopyPictureAction;   // Ctrl+C
  QAction* ControlPanelAction;  // Ctrl+P: emits ControlPanelRequested
  QAction* FormulaHelpAction;   // F1: the formula language's reference
  QAction* AboutAction;
  // The "Picture" submenu: the look of the drawings to come and the aspect,
  // which the drawing holds and the menu shows.
  TPictureMenu* PictureMenu;
  // Sets the look (the grid, the ribbon, the depth, the shading, the
  // colours; the drawing's threads stay) and the aspect and shows them in
  // the menu; nothing is drawn.
  void SetPictureLook(const TPictureLook& look);
  TPictureLook PictureLook() const { return {drawing_.FineOptions(), drawing_.Aspect()}; }
  const quorvane::TFineOptions& Look() const { return drawing_.FineOptions(); }
  quorvane::TAspect Aspect() const { return drawing_.Aspect(); }
  // The context menu, built once from the commands above.
  QMenu* ContextMenu;
  // Writes the picture to the file, the format by its extension (the exact
  // picture as PNG, BMP or PPM, the painted triangles as SVG or PDF); with
  // large, the triangles anti-aliased at LargeScale times the size as PNG.
  // A failure shows the error box and leaves an existing file as it was.
  // Save Picture As offers the large PNG as a type of its own.
  bool SavePicture(const QString& path, bool large = false);
  static constexpr double LargeScale = 4.0;
  void CopyPicture();

 signals:
  // The picture was brought to the screen.
  void Repainted();
  // The user asked for the control panel (which the window does not know).
  void ControlPanelRequested();
  // An example of the formula reference was clicked: n of FormulaExamples().
  void ExampleChosen(int n);
  // The user chose a look from the Picture submenu (the drawing has it),
  // or an aspect.
  void LookChosen();
  void AspectChosen();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QAction* Command(const QString& text, const QKeySequence& shortcut, void (TViewWindow::*run)());
  void BuildContextMenu();
  void SavePictureAs();
  void RequestControlPanel();
  void ShowFormulaHelp();
  void ShowAbout();

  quorvane::TDrawing& drawing_;
  TFormulaHelp* formula_help_ = nullptr;

  // The triangles the drawings handed over; the new picture is white.
  quorvane::TTriangleRecorder triangles_{quorvane::TRgb{255, 255, 255}};
  // A redraw whose triangles were not handed over: its texts and look.
  struct TUnrecorded {
    quorvane::TPanelTexts Texts;
    quorvane::TFineOptions Look;
  };
  // The drawing under way, if it hands nothing over; it becomes the
  // picture's once it shows the window (a fault in reading the fields comes
  // before that and leaves the picture as it was).
  std::optional<TUnrecorded> drawing_unrecorded_;
  // The picture's drawing, if its triangles are not in triangles_.
  std::optional<TUnrecorded> unrecorded_;
};
