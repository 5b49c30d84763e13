#include "gui/scene_actions.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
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
  if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().front();
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

std::string LocalName(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

TSceneActions::TSceneActions(TControl_Panel& panel)
    : QObject(&panel),
      OpenSceneAction(new QAction(QStringLiteral("Open Scene..."), this)),
      SaveSceneAction(new QAction(QStringLiteral("Save Scene As..."), this)),
      ExamplesMenu(new QMenu(QStringLiteral("Examples"), panel.Draw3D)),
      panel_(panel) {
  OpenSceneAction->setShortcut(QKeySequence::Open);
  SaveSceneAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  ExamplesMenu->setToolTipsVisible(true);
  TViewWindow& view = *panel.Draw3D;
  for (QAction* action : {OpenSceneAction, SaveSceneAction}) {
    action->setShortcutContext(Qt::WindowShortcut);
    action->setShortcutVisibleInContextMenu(true);
    view.addAction(action);
  }
  // Between the picture's commands and the window's own.
  view.ContextMenu->insertActions(view.ControlPanelAction,
                                  {OpenSceneAction, SaveSceneAction, ExamplesMenu->menuAction()});
  view.ContextMenu->insertSeparator(view.ControlPanelAction);
  connect(OpenSceneAction, &QAction::triggered, this, &TSceneActions::OpenSceneChosen);
  connect(SaveSceneAction, &QAction::triggered, this, &TSceneActions::SaveSceneChosen);
  connect(ExamplesMenu, &QMenu::aboutToShow, this, &TSceneActions::FillExamples);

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
  if (!quorvane::ReadScene(LocalName(path), scene, error)) {
    panel_.Platform.ShowErrorBox(
        QStringLiteral("Could not open the scene: %1").arg(QString::fromUtf8(error)));
    return false;
  }
  title_ = scene.Title;
  description_ = scene.Description;
  // One drawing for the whole scene, after every field is in.
  panel_.SetTexts(scene.Texts);
  panel_.SetHomeView(scene.Texts);
  panel_.Plocha();
  return true;
}

bool TSceneActions::SaveScene(const QString& path) {
  quorvane::TScene scene;
  scene.Title = title_;
  scene.Description = description_;
  scene.Texts = panel_.Texts();
  std::string error;
  if (quorvane::WriteScene(LocalName(path), scene, error)) return true;
  panel_.Platform.ShowErrorBox(
      QStringLiteral("Could not save the scene: %1").arg(QString::fromUtf8(error)));
  return false;
}

void TSceneActions::OpenAtStart(const QString& path) {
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
  if (QDir::cleanPath(program_dir).startsWith(build_dir + QLatin1Char('/')))
    return QStringLiteral(QV_SOURCE_SCENES);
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
    QString title = QString::fromStdString(example.Title);
    QAction* action =
        ExamplesMenu->addAction(title.replace(QLatin1Char('&'), QStringLiteral("&&")));
    action->setToolTip(QString::fromStdString(example.Description));
    const QString path = QFile::decodeName(example.Path.c_str());
    connect(action, &QAction::triggered, this, [this, path] { OpenScene(path); });
  }
  if (examples.empty())
    ExamplesMenu->addAction(QStringLiteral("No examples found"))->setEnabled(false);
}

bool TSceneActions::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
    return QObject::eventFilter(watched, event);
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || (widget->window() != &panel_ && widget->window() != panel_.Draw3D))
    return QObject::eventFilter(watched, event);
  auto* drop = static_cast<QDropEvent*>(event);
  const QString path = DraggedFile(drop->mimeData());
  if (path.isEmpty()) return QObject::eventFilter(watched, event);
  drop->acceptProposedAction();
  if (type == QEvent::Drop) OpenScene(path);
  return true;
}
