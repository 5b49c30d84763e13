// Scenes in the program: "Open Scene...", "Save Scene As..." and the
// "Examples" submenu on the view window's context menu, a scene file dropped
// on either window, and the file named on the command line. Opening puts
// every text into its field and draws as a change of a viewing angle does.
#pragma once

#include <QObject>
#include <QString>
#include <vector>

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

  // Reads the scene; on success puts its texts into the sixteen fields and
  // runs the full redraw (its fault box included). A file that is not a scene
  // shows the error box and leaves every field as it was.
  bool OpenScene(const QString& path);
  // Writes the fields' texts as a scene, with the title and description of
  // the scene opened last, atomically; a failure shows the error box and
  // leaves an existing file as it was.
  bool SaveScene(const QString& path);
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

  TControl_Panel& panel_;
  // The title and description of the scene opened last, which a save keeps.
  std::string title_, description_;
};
