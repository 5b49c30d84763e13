#include "gui/view_window.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <new>
#include <string>

#include "core/out_of_memory.h"
#include "export/exporter.h"
#include "gui/formula_help.h"
#include "gui/picture_menu.h"
#include "gui/picture_widget.h"
#include "gui/platform.h"
#include "io/picture_io.h"

TViewWindow::TViewWindow(quorvane::TDrawing& drawing, IPlatform& platform, QWidget* parent)
    : QWidget(parent),
      View(drawing.Draw3D()),
      Platform(platform),
      Panel(new QWidget(this)),
      Image(new TPictureWidget(View.Picture, Panel)),
      MemoryImage(new QWidget(Panel)),
      drawing_(drawing) {
  setObjectName(QStringLiteral("Draw3D"));
  Panel->setObjectName(QStringLiteral("Panel"));
  Image->setObjectName(QStringLiteral("Image"));
  MemoryImage->setObjectName(QStringLiteral("MemoryImage"));
  // As designed: a white form with a client area of 500 x 500 at 311, 91;
  // the panel fills it and the images fill the panel inside its 1-pixel bevel.
  setWindowTitle(QStringLiteral("3-D View Window "));
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  resize(500, 500);
  move(311, 91);
  Panel->setGeometry(0, 0, 500, 500);
  Image->setGeometry(1, 1, 498, 498);
  MemoryImage->setGeometry(1, 1, 498, 498);
  MemoryImage->setVisible(false);

  BuildContextMenu();
}

void TViewWindow::SetPictureSize(int32_t width, int32_t height) {
  drawing_.SetPictureSize(width, height);
  // The platform's new bitmap is white until the first drawing clears it.
  drawing_.ClearPicture(quorvane::TRgb{255, 255, 255});
  Panel->setGeometry(0, 0, width, height);
  Image->setGeometry(0, 0, width, height);
  Image->setVisible(true);
}

void TViewWindow::Show() {
  setVisible(true);
  // The road clears the picture next: what it draws is the picture's.
  unrecorded_ = drawing_unrecorded_;
}

void TViewWindow::BeginDrawing(const quorvane::TPanelTexts& texts, bool build_up) {
  const bool hands_over = build_up || quorvane::TakesDesignedRoad(drawing_.FineOptions());
  drawing_.AttachSink(hands_over ? &triangles_ : nullptr);
  if (hands_over)
    drawing_unrecorded_.reset();
  else
    drawing_unrecorded_ = TUnrecorded{texts, drawing_.FineOptions()};
}

void TViewWindow::EndDrawing() {
  drawing_.AttachSink(&triangles_);
  drawing_unrecorded_.reset();
}

void TViewWindow::ForgetDrawing() {
  drawing_unrecorded_.reset();
  unrecorded_.reset();
  triangles_.Cleared(drawing_.FineOptions().Background.value_or(quorvane::Background));
  Repaint();
}

namespace {

// A window that nothing looks at, for drawing a picture again.
class TUnseenWindow final : public quorvane::IViewWindow {
 public:
  void Show() override {}
  void Repaint() override {}
  void Pause(int32_t) override {}
};

}  // namespace

quorvane::TTrianglePicture TViewWindow::PaintedTriangles() {
  if (unrecorded_) {
    // The same texts and look draw the same picture on fresh objects (an
    // angle change that took the kept mesh paints what a fresh mesh
    // paints), and a fault ends it where it ended the picture's drawing.
    quorvane::TDrawing again;
    again.SetPictureSize(View.ImageWidth, View.ImageHeight);
    again.SetFineOptions(unrecorded_->Look);
    again.AttachSink(&triangles_);
    TUnseenWindow unseen;
    try {
      again.Plocha(unrecorded_->Texts, unseen);
    } catch (const quorvane::FloatFault&) {
    }
    unrecorded_.reset();
  }
  return triangles_.Picture(View.ImageWidth, View.ImageHeight);
}

void TViewWindow::Repaint() {
  Image->repaint();
  emit Repainted();
}

void TViewWindow::Pause(int32_t milliseconds) { Platform.Sleep(milliseconds); }

QAction* TViewWindow::Command(const QString& text, const QKeySequence& shortcut,
                              void (TViewWindow::*run)()) {
  auto* action = new QAction(text, this);
  action->setShortcut(shortcut);
  action->setShortcutContext(Qt::WindowShortcut);
  // Shown in the menu whatever the platform's habit.
  action->setShortcutVisibleInContextMenu(true);
  addAction(action);
  connect(action, &QAction::triggered, this, run);
  return action;
}

// Every command of the window is made here and placed in the menu here.
void TViewWindow::BuildContextMenu() {
  SavePictureAction = Command(QStringLiteral("Save Picture As..."), QKeySequence::Save,
                              &TViewWindow::SavePictureAs);
  CopyPictureAction =
      Command(QStringLiteral("Copy Picture"), QKeySequence::Copy, &TViewWindow::CopyPicture);
  ControlPanelAction = Command(QStringLiteral("Control Panel"), QKeySequence(Qt::CTRL | Qt::Key_P),
                               &TViewWindow::RequestControlPanel);
  FormulaHelpAction = Command(QStringLiteral("Formula Language..."), QKeySequence(Qt::Key_F1),
                              &TViewWindow::ShowFormulaHelp);
  AboutAction = Command(QStringLiteral("About Quorvane"), QKeySequence(), &TViewWindow::ShowAbout);

  PictureMenu = new TPictureMenu(drawing_, Platform, this);
  connect(PictureMenu, &TPictureMenu::LookChosen, this, &TViewWindow::LookChosen);
  connect(PictureMenu, &TPictureMenu::AspectChosen, this, &TViewWindow::AspectChosen);

  ContextMenu = new QMenu(this);
  ContextMenu->addAction(SavePictureAction);
  ContextMenu->addAction(CopyPictureAction);
  ContextMenu->addMenu(PictureMenu);
  ContextMenu->addSeparator();
  ContextMenu->addAction(ControlPanelAction);
  ContextMenu->addSeparator();
  ContextMenu->addAction(FormulaHelpAction);
  ContextMenu->addAction(AboutAction);
}

void TViewWindow::SetPictureLook(const TPictureLook& look) {
  quorvane::TFineOptions options = look.Fine;
  options.Threads = drawing_.FineOptions().Threads;
  options.Road = drawing_.FineOptions().Road;
  drawing_.SetFineOptions(options);
  drawing_.SetAspect(look.Aspect);
  PictureMenu->ShowLook();
}

void TViewWindow::contextMenuEvent(QContextMenuEvent* event) {
  if (!Image->geometry().contains(Image->parentWidget()->mapFrom(this, event->pos()))) {
    QWidget::contextMenuEvent(event);
    return;
  }
  ContextMenu->exec(event->globalPos());
}

void TViewWindow::RequestControlPanel() { emit ControlPanelRequested(); }

void TViewWindow::ShowFormulaHelp() {
  if (!formula_help_) {
    formula_help_ = new TFormulaHelp(this);
    connect(formula_help_, &TFormulaHelp::ExampleChosen, this, &TViewWindow::ExampleChosen);
  }
  formula_help_->show();
  formula_help_->raise();
  formula_help_->activateWindow();
}

void TViewWindow::ShowAbout() { ShowAboutBox(this); }

void TViewWindow::SavePictureAs() {
  const QString large_type = QStringLiteral("PNG picture, 4 times the size, anti-aliased (*.png)");
  QString chosen_type;
  QString path = Platform.ChooseFile(
      this, {TFileRequest::Purpose::Save, QStringLiteral("Save Picture As"),
             QStringLiteral("surface.png"),
             QStringLiteral("PNG picture (*.png);;BMP picture (*.bmp);;PPM picture (*.ppm);;"
                            "SVG drawing (*.svg);;PDF document (*.pdf);;") +
                 large_type,
             &chosen_type});
  const bool large = chosen_type == large_type;
  if (path.isEmpty()) return;
  // A name without an extension gets the chosen type's (the dialog adds it
  // itself; this is for one that does not).
  if (QFileInfo(path).suffix().isEmpty()) {
    const QString suffix = FilterSuffix(chosen_type);
    path += QLatin1Char('.') + (suffix.isEmpty() ? QStringLiteral("png") : suffix);
  }
  SavePicture(path, large);
}

bool TViewWindow::SavePicture(const QString& path, bool large) {
  const std::string name = QFile::encodeName(path).toStdString();
  const quorvane::OutputKind kind = quorvane::OutputKindFromPath(name);
  std::string error;
  if (large && quorvane::FormatFromPath(name) != quorvane::PictureFormat::Png)
    error = "the file name must end in .png";
  else if (kind == quorvane::OutputKind::Unknown || kind == quorvane::OutputKind::Webp)
    // Every format the dialog offers; an animation is the tool's alone.
    error = "the file name must end in .png, .bmp, .ppm, .svg or .pdf";
  else {
    // The exact raster is written from the picture alone.
    const bool from_triangles = large || kind != quorvane::OutputKind::Raster;
    try {
      if (quorvane::WriteDrawnPicture(
              name, View.Picture,
              from_triangles ? PaintedTriangles() : quorvane::TTrianglePicture{},
              large ? LargeScale : 0.0, error))
        return true;
    } catch (const std::bad_alloc&) {
      error = quorvane::NeedsMoreMemory("The picture");
    }
  }
  // The writer names the file before its reason; the box names it once, on
  // a line of its own.
  if (const std::string prefix = name + ": "; error.starts_with(prefix))
    error.erase(0, prefix.size());
  Platform.ShowErrorBox(QStringLiteral("Could not save the picture.\nFile: %1\nReason: %2")
                            .arg(QDir::toNativeSeparators(path), QString::fromUtf8(error.c_str())));
  return false;
}

void TViewWindow::CopyPicture() { QGuiApplication::clipboard()->setImage(Image->ToImage()); }
