// Scenes in the program: "Open Scene...", "Save Scene As...", the
// "Examples" and "Recent Scenes" submenus on the view window's context menu,
// a scene file dropped on either window, and the file named on the command
// line. Opening puts every text into its field and draws as a change of a
// viewing angle does, in the scene's look. The open scene names the view
// window ("Torus - Quorvane", marked "*" while the fields or the look differ
// from the file); leaving it
// with such changes (another scene, New, Exit, closing the view) asks first.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "gui/picture_menu.h"
#include "io/scene_file.h"

class QAction;
class QMenu;
class TControl_Panel;

class TSceneActions : public QObject {
  Q_OBJECT

 public:
  // Adds the actions to the view window of the panel and accepts drops on
  // both windows.
  explicit TSceneActions(TControl_Panel& panel);
  ~TSceneActions() override;

  QAction* OpenSceneAction;  // Ctrl+O
  QAction* SaveSceneAction;  // Ctrl+Shift+S
  QMenu* ExamplesMenu;       // the gallery by title, read when it opens
  QMenu* RecentMenu;         // the recent scenes, newest first

  // Reads the scene; on success (and once unsaved changes of the open scene
  // are saved or discarded) puts its texts into the sixteen fields and runs
  // the full redraw (its fault box included). A file that is not a scene
  // shows the error box and leaves every field as it was.
  bool OpenScene(const QString& path);
  // Writes the fields' texts as a scene, with the title and description of
  // the scene opened last, atomically; a failure shows the error box and
  // leaves an existing file as it was. The file written is then the open
  // scene.
  bool SaveScene(const QString& path);
  // Before the open scene is left: with fields that differ from its file,
  // asks "Save", "Discard" or "Cancel". True when it may be left (saved,
  // discarded, or nothing to lose), and then no scene is open any more.
  bool LeaveScene();
  // The fields differ from the open scene's file (never without one).
  bool Modified() const;

  // The scenes opened or saved last, newest first, at most RecentLimit,
  // kept in the user's settings.
  static constexpr int RecentLimit = 10;
  static QStringList RecentScenes();
  // Opens the file once the event loop runs (the file named at start-up), so
  // that a box about it shows over both windows.
  void OpenAtStart(const QString& path);

  // Where the gallery is: beside an installed program, in the data
  // directories, or in the source tree for the program in its build tree.
  static QString GalleryDirectory();
  static std::vector<quorvane::TSceneEntry> Examples();
  // The file name Save Scene As proposes for a scene's title: its letters
  // and digits in lower case, words joined by "-" ("Möbius band" gives
  // "möbius-band.quorvane"); "surface.quorvane" without a title.
  static QString SceneFileName(const QString& title);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OpenSceneChosen();
  void SaveSceneChosen();
  void FillExamples();
  void FillRecent();
  void OpenRecent(const QString& path);
  static void Remember(const QString& path);
  // The view window's caption for the open scene.
  void ShowCaption();

  TControl_Panel& panel_;
  // The view window, compared with what the filter sees without asking the
  // panel, which may already be going.
  QObject* const view_;
  // The title and description of the scene opened last, which a save keeps.
  std::string title_, description_;
  // The open scene's file and the texts and the look it put into the
  // fields and the drawing (or was saved with); no file when no scene is
  // open.
  QString scene_path_;
  quorvane::TPanelTexts scene_texts_;
  TPictureLook scene_look_;
};
