/*
 * Ties scene files to the control panel's fields and the view window's look and caption. The
 * dialog, the examples, the recent entries, a drop and the start-up file all lead to OpenScene,
 * which reads the file, asks LeaveScene and only then changes the fields. The path, texts and look
 * kept at the last open or save are the baseline: Modified compares the present state with them,
 * and both the caption's star and the question about unsaved changes rest on its answer. An empty
 * scene_path_ means that no scene is open.
 */
#include "gui/scene_actions.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <string>

#include "gui/control_panel.h"
#include "gui/platform.h"
#include "gui/view_window.h"

namespace {

const QString SceneFilter = QStringLiteral("Quorvane scene (*.quorvane)");

// The one local file a drag carries, or an empty name.
QString DraggedFile(const QMimeData* data) {
  // Two files dragged together give the empty name, as a web link does, and the event filter then
  // leaves the drag to the widget.
  if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().front();
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

std::string LocalName(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The user's settings of the program (~/.config/quorvane/quorvane.conf).
QSettings UserSettings() {
  return QSettings(QStringLiteral("quorvane"), QStringLiteral("quorvane"));
}
const QString RecentKey = QStringLiteral("RecentScenes");

// A menu takes a single & as the mark of a shortcut letter and hides it; "Sine && Cosine" is shown
// as "Sine & Cosine".
QString MenuText(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace

// The panel owns this object, the view window the two submenus. The panel's line edits must exist
// by now: findChildren looks once, and a field made later would not update the caption.
TSceneActions::TSceneActions(TControl_Panel& panel)
    : QObject(&panel),
      OpenSceneAction(new QAction(QStringLiteral("Open Scene..."), this)),
      SaveSceneAction(new QAction(QStringLiteral("Save Scene As..."), this)),
      ExamplesMenu(new QMenu(QStringLiteral("Examples"), panel.Draw3D)),
      RecentMenu(new QMenu(QStringLiteral("Recent Scenes"), panel.Draw3D)),
      panel_(panel),
      view_(panel.Draw3D) {
  OpenSceneAction->setShortcut(QKeySequence::Open);
  SaveSceneAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  ExamplesMenu->setToolTipsVisible(true);
  RecentMenu->setToolTipsVisible(true);
  TViewWindow& view = *panel.Draw3D;
  for (QAction* action : {OpenSceneAction, SaveSceneAction}) {
    action->setShortcutContext(Qt::WindowShortcut);
    action->setShortcutVisibleInContextMenu(true);
    // Makes the shortcut work with the menu closed. TProgram hands the view's actions to the
    // control panel after this constructor, so these two answer there as well.
    view.addAction(action);
  }
  // Between the picture's commands and the window's own.
  view.ContextMenu->insertActions(
      view.ControlPanelAction,
      {OpenSceneAction, SaveSceneAction, ExamplesMenu->menuAction(), RecentMenu->menuAction()});
  view.ContextMenu->insertSeparator(view.ControlPanelAction);
  connect(OpenSceneAction, &QAction::triggered, this, &TSceneActions::OpenSceneChosen);
  connect(SaveSceneAction, &QAction::triggered, this, &TSceneActions::SaveSceneChosen);
  connect(ExamplesMenu, &QMenu::aboutToShow, this, &TSceneActions::FillExamples);
  connect(RecentMenu, &QMenu::aboutToShow, this, &TSceneActions::FillRecent);
  // Every field (a spin edit's text included) changes the caption's mark.
  for (QLineEdit* field : panel.findChildren<QLineEdit*>())
    connect(field, &QLineEdit::textChanged, this, &TSceneActions::ShowCaption);
  // So does a look or an aspect chosen from the Picture submenu.
  connect(&view, &TViewWindow::LookChosen, this, &TSceneActions::ShowCaption);
  connect(&view, &TViewWindow::AspectChosen, this, &TSceneActions::ShowCaption);
  panel.MayLeaveScene = [this] { return LeaveScene(); };

  // Drops reach the widget under the cursor, which on the control panel is
  // often a line edit that would take a file's name as text: the
  // application's filter sees them first.
  panel.setAcceptDrops(true);
  view.setAcceptDrops(true);
  qApp->installEventFilter(this);
}

TSceneActions::~TSceneActions() {
  if (qApp) qApp->removeEventFilter(this);
}

bool TSceneActions::OpenScene(const QString& path) {
  quorvane::TScene scene;
  std::string error;
  // Read into a local scene before LeaveScene is asked, so a file that cannot be read raises no
  // question and leaves the open scene alone.
  if (!quorvane::ReadScene(LocalName(path), scene, error)) {
    panel_.Platform.ShowErrorBox(
        QStringLiteral("Could not open the scene: %1").arg(QString::fromUtf8(error)));
    return false;
  }
  if (!LeaveScene()) return false;
  // Not before LeaveScene, which clears the title and description.
  title_ = scene.Title;
  description_ = scene.Description;
  panel_.Draw3D->SetPictureLook({scene.Look, scene.Aspect});
  // One drawing for the whole scene, after every field is in.
  panel_.SetTexts(scene.Texts);
  // Absolute and without ".." parts, so that one file reached by two spellings is one recent entry
  // and a later save does not depend on the working directory.
  scene_path_ = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  // Read back from the fields, not taken from the file: a text that a field altered on taking it
  // would otherwise count as a change at once.
  scene_texts_ = panel_.Texts();
  scene_look_ = panel_.Draw3D->PictureLook();
  Remember(scene_path_);
  // Until the path was set, a caption update could only show the plain name.
  ShowCaption();
  panel_.SetHomeView(scene.Texts);
  panel_.Plocha();
  return true;
}

bool TSceneActions::SaveScene(const QString& path) {
  quorvane::TScene scene;
  scene.Title = title_;
  scene.Description = description_;
  scene.Texts = panel_.Texts();
  scene.Aspect = panel_.Draw3D->Aspect();
  scene.Look = panel_.Draw3D->Look();
  std::string error;
  if (quorvane::WriteScene(LocalName(path), scene, error)) {
    // Only a written file becomes the open scene. After a failure the old path and baseline stay,
    // so the changes still count as unsaved.
    scene_path_ = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    scene_texts_ = scene.Texts;
    scene_look_ = {scene.Look, scene.Aspect};
    Remember(scene_path_);
    ShowCaption();
    return true;
  }
  panel_.Platform.ShowErrorBox(
      QStringLiteral("Could not save the scene: %1").arg(QString::fromUtf8(error)));
  return false;
}

// Compares values instead of keeping a flag, so a change that is taken back also takes the star
// away.
bool TSceneActions::Modified() const {
  return !scene_path_.isEmpty() &&
         !(panel_.Texts() == scene_texts_ && panel_.Draw3D->PictureLook() == scene_look_);
}

bool TSceneActions::LeaveScene() {
  if (Modified()) {
    const QString name =
        title_.empty() ? QFileInfo(scene_path_).fileName() : QString::fromStdString(title_);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quorvane"),
                    QStringLiteral("The scene \"%1\" has changes that are not saved.").arg(name),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, panel_.Draw3D);
    box.setInformativeText(
        QStringLiteral("Save them to %1?").arg(QDir::toNativeSeparators(scene_path_)));
    box.setDefaultButton(QMessageBox::Save);
    // Closing the box (Escape) is Cancel.
    const int answer = box.exec();
    // The scene stays open if Save was chosen and the save failed, or if the answer was neither
    // Save nor Discard. A save that worked goes on to the clearing below, as Discard does.
    if (answer == QMessageBox::Save ? !SaveScene(scene_path_) : answer != QMessageBox::Discard)
      return false;
  }
  // With the path empty Modified is false, so a second call does not ask again.
  scene_path_.clear();
  title_.clear();
  description_.clear();
  ShowCaption();
  return true;
}

void TSceneActions::ShowCaption() {
  TViewWindow& view = *panel_.Draw3D;
  if (scene_path_.isEmpty()) {
    // As designed when no scene is open.
    view.setWindowTitle(QStringLiteral("Quorvane"));
    return;
  }
  // Without a title, only the last suffix goes: my.torus.quorvane shows as my.torus.
  const QString name =
      title_.empty() ? QFileInfo(scene_path_).completeBaseName() : QString::fromStdString(title_);
  view.setWindowTitle((Modified() ? QStringLiteral("*") : QString()) + name +
                      QStringLiteral(" - Quorvane"));
}

QStringList TSceneActions::RecentScenes() {
  QStringList recent = UserSettings().value(RecentKey).toStringList();
  recent.removeAll(QString());
  recent.removeDuplicates();
  while (recent.size() > RecentLimit) recent.removeLast();
  return recent;
}

void TSceneActions::Remember(const QString& path) {
  QStringList recent = RecentScenes();
  // Removing first moves a known path to the front: A, B, C becomes C, A, B when C is remembered.
  // A new path on a full list of ten makes eleven, and the oldest drops out.
  recent.removeAll(path);
  recent.prepend(path);
  while (recent.size() > RecentLimit) recent.removeLast();
  UserSettings().setValue(RecentKey, recent);
}

void TSceneActions::FillRecent() {
  RecentMenu->clear();
  const QStringList recent = RecentScenes();
  for (const QString& path : recent) {
    QAction* action = RecentMenu->addAction(MenuText(QDir::toNativeSeparators(path)));
    action->setData(path);
    connect(action, &QAction::triggered, this, [this, path] { OpenRecent(path); });
  }
  if (recent.isEmpty())
    RecentMenu->addAction(QStringLiteral("No recent scenes"))->setEnabled(false);
}

void TSceneActions::OpenRecent(const QString& path) {
  // A file that exists but is no scene keeps its entry; OpenScene reports it.
  if (QFileInfo(path).isFile()) {
    OpenScene(path);
    return;
  }
  QStringList recent = RecentScenes();
  recent.removeAll(path);
  UserSettings().setValue(RecentKey, recent);
  panel_.Platform.ShowErrorBox(
      QStringLiteral("Could not open the scene: %1 is no longer there; it leaves the recent "
                     "scenes.")
          .arg(QDir::toNativeSeparators(path)));
}

void TSceneActions::OpenAtStart(const QString& path) {
  // The timer fires once events are processed; the path is copied because the caller's string may
  // be gone by then.
  QTimer::singleShot(0, this, [this, path] { OpenScene(path); });
}

void TSceneActions::OpenSceneChosen() {
  const QString path = panel_.Platform.ChooseFile(
      panel_.Draw3D,
      {TFileRequest::Purpose::Open, QStringLiteral("Open Scene"), QString(), SceneFilter});
  if (!path.isEmpty()) OpenScene(path);
}

void TSceneActions::SaveSceneChosen() {
  QString path = panel_.Platform.ChooseFile(
      panel_.Draw3D, {TFileRequest::Purpose::Save, QStringLiteral("Save Scene As"),
                      SceneFileName(QString::fromStdString(title_)), SceneFilter});
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".quorvane");
  SaveScene(path);
}

QString TSceneActions::SceneFileName(const QString& title) {
  QString name;
  // A run of other characters becomes one dash, with none left at either end: "Klein's bottle (2)"
  // gives klein-s-bottle-2.quorvane. A title of punctuation alone falls back to surface.quorvane.
  for (const QChar c : title.toLower()) {
    if (c.isLetterOrNumber())
      name += c;
    else if (!name.isEmpty() && !name.endsWith(QLatin1Char('-')))
      name += QLatin1Char('-');
  }
  while (name.endsWith(QLatin1Char('-'))) name.chop(1);
  return (name.isEmpty() ? QStringLiteral("surface") : name) + QStringLiteral(".quorvane");
}

QString TSceneActions::GalleryDirectory() {
  const QString program_dir = QCoreApplication::applicationDirPath();
  const QString installed = QDir::cleanPath(program_dir + QStringLiteral("/" QV_SCENES_FROM_BIN));
  if (QFileInfo(installed).isDir()) return installed;
  // A program of the build tree (or a test beside it) shows the source's.
  const QString build_dir = QDir::cleanPath(QStringLiteral(QV_BUILD_DIR));
  // The added slash keeps siblings out: a program in /src/build2 is not taken for one of
  // /src/build.
  if (QDir::cleanPath(program_dir).startsWith(build_dir + QLatin1Char('/')))
    return QStringLiteral(QV_SOURCE_SCENES);
  // Empty when no data directory has the scenes; Examples then returns an empty list and the menu
  // says so.
  return QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                QStringLiteral("quorvane/scenes"), QStandardPaths::LocateDirectory);
}

std::vector<quorvane::TSceneEntry> TSceneActions::Examples() {
  const QString dir = GalleryDirectory();
  if (dir.isEmpty()) return {};
  return quorvane::ListScenes(std::filesystem::path(LocalName(dir)));
}

void TSceneActions::FillExamples() {
  ExamplesMenu->clear();
  const std::vector<quorvane::TSceneEntry> examples = Examples();
  for (const quorvane::TSceneEntry& example : examples) {
    QAction* action = ExamplesMenu->addAction(MenuText(QString::fromStdString(example.Title)));
    action->setToolTip(QString::fromStdString(example.Description));
    const QString path = QFile::decodeName(example.Path.c_str());
    connect(action, &QAction::triggered, this, [this, path] { OpenScene(path); });
  }
  if (examples.empty())
    ExamplesMenu->addAction(QStringLiteral("No examples found"))->setEnabled(false);
}

bool TSceneActions::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Closing the view window ends the program: not before the open scene's
  // changes are saved or discarded.
  if (type == QEvent::Close && watched == view_ && !LeaveScene()) {
    // An ignored close event keeps the window open, and returning true keeps the event from the
    // window's own handler.
    event->ignore();
    return true;
  }
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
    return QObject::eventFilter(watched, event);
  auto* widget = qobject_cast<QWidget*>(watched);
  // Other windows, such as a message box, keep their own handling of drops.
  if (!widget || (widget->window() != &panel_ && widget->window() != panel_.Draw3D))
    return QObject::eventFilter(watched, event);
  // Valid for all three types, since the drag enter and drag move events derive from QDropEvent.
  auto* drop = static_cast<QDropEvent*>(event);
  const QString path = DraggedFile(drop->mimeData());
  if (path.isEmpty()) return QObject::eventFilter(watched, event);
  // Needed on enter and move too: Qt delivers no drop to a widget that has not accepted the drag.
  drop->acceptProposedAction();
  if (type == QEvent::Drop) OpenScene(path);
  return true;
}
