// Scenes in the program: the menu entries, every gallery scene opened as
// quorvane-render draws it, malformed files refused without a change, a
// saved scene opened again, drops on either window and the file named at
// start-up.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include "gui/gui_support.h"
#include "gui/picture_menu.h"
#include "gui/scene_actions.h"
#include "io/scene_file.h"
#include "support/scene_cases.h"

using namespace guitest;

namespace {

QString FieldText(TControl_Panel& panel, const char* name) {
  QWidget* control = panel.findChild<QWidget*>(QLatin1String(name));
  if (auto* spin_edit = qobject_cast<TSpinEdit*>(control)) return spin_edit->Text();
  return qobject_cast<QLineEdit*>(control)->text();
}

// Every field's text, by the control's name.
QStringList FieldTexts(TControl_Panel& panel) {
  QStringList texts;
  for (const quorvane::TPanelField& field : quorvane::PanelFields)
    texts << FieldText(panel, field.Name);
  return texts;
}

// What the scene puts into the fields.
QStringList SceneTexts(const quorvane::TScene& scene) {
  QStringList texts;
  for (const quorvane::TPanelField& field : quorvane::PanelFields)
    texts << QString::fromStdString(scene.Texts.*field.Text);
  return texts;
}

QStringList GalleryFiles() {
  QDir dir(QStringLiteral(QV_SCENES_DIR));
  QStringList files;
  for (const QString& name : dir.entryList({QStringLiteral("*.quorvane")}, QDir::Files))
    files << dir.filePath(name);
  return files;
}

void Write(const QString& path, const std::string& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
           static_cast<qint64>(bytes.size()));
}

// quorvane-render's picture of the scene.
QImage RenderScene(const QString& scene, const QString& out) {
  QProcess render;
  render.start(QStringLiteral(QV_RENDER_TOOL),
               {QStringLiteral("--scene"), scene, QStringLiteral("-o"), out});
  if (!render.waitForFinished(30000) || render.exitCode() != 0)
    qWarning("quorvane-render: %s", render.readAllStandardError().constData());
  return QImage(out);
}

}  // namespace

class TestScenes : public QObject {
  Q_OBJECT

  std::unique_ptr<Program> p_;
  TSceneActions* scenes() { return p_->program->Scenes; }

  // The titles the Examples submenu shows, and their actions.
  QList<QAction*> ExampleActions() {
    emit scenes()->ExamplesMenu->aboutToShow();
    return scenes()->ExamplesMenu->actions();
  }

 private slots:
  void init() { p_ = std::make_unique<Program>(); }
  void cleanup() { p_.reset(); }

  // The entries and their shortcuts (tst_view_window checks where the menu
  // shows them).
  void actions() {
    QCOMPARE(scenes()->OpenSceneAction->shortcut(), QKeySequence(QKeySequence::Open));
    QCOMPARE(scenes()->SaveSceneAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    for (QAction* action : {scenes()->OpenSceneAction, scenes()->SaveSceneAction}) {
      QVERIFY(p_->view->actions().contains(action));
      QCOMPARE(action->shortcutContext(), Qt::WindowShortcut);
    }
    QVERIFY(p_->view->ContextMenu->actions().contains(scenes()->ExamplesMenu->menuAction()));
  }

  // From the build tree the Examples are the source's gallery, by title.
  void examplesListTheGallery() {
    QCOMPARE(QDir(TSceneActions::GalleryDirectory()), QDir(QStringLiteral(QV_SCENES_DIR)));
    QStringList titles, expected;
    for (QAction* action : ExampleActions()) titles << action->text();
    for (const QString& file : GalleryFiles())
      expected << QString::fromStdString(ReadScene(file).Title).replace('&', "&&");
    expected.sort();
    QVERIFY(expected.size() >= 16);
    QCOMPARE(titles, expected);
  }

  // The panel's pair of texts: each of the sixteen goes into its own field as
  // typed (a character Windows-1250 lacks included), draws nothing, and comes
  // back unchanged; the core gets each converted.
  void textsInAndOut() {
    TControl_Panel& panel = *p_->panel;
    quorvane::TPanelTexts typed;
    for (const quorvane::TPanelField& field : quorvane::PanelFields)
      typed.*field.Text = std::string(field.Name) + " \xC5\xBE\xF0\x9F\x98\x80";  // " ž😀"
    QSignalSpy alfa(panel.SpinEditAlfa, &TSpinEdit::OnChange);
    QSignalSpy beta(panel.SpinEditBeta, &TSpinEdit::OnChange);
    panel.SetTexts(typed);
    QCOMPARE(alfa.count() + beta.count(), 0);
    QCOMPARE(p_->repaints, 0);
    QVERIFY(p_->platform.messages.isEmpty());
    const quorvane::TPanelTexts back = panel.Texts(), core = panel.PanelTexts();
    for (const quorvane::TPanelField& field : quorvane::PanelFields) {
      QCOMPARE(FieldText(panel, field.Name), QString::fromStdString(typed.*field.Text));
      QCOMPARE(back.*field.Text, typed.*field.Text);
      QCOMPARE(core.*field.Text, std::string(field.Name) + " \x9E?");
    }
    QCOMPARE(panel.EditRovX->cursorPosition(), 0);
  }

  // Choosing an example puts its texts into the fields (EditY2 too) and
  // draws once, without a box, exactly what quorvane-render draws of it.
  void openEveryExample_data() {
    QTest::addColumn<QString>("file");
    for (const QString& file : GalleryFiles())
      QTest::newRow(qPrintable(QFileInfo(file).fileName())) << file;
  }
  void openEveryExample() {
    QFETCH(QString, file);
    const quorvane::TScene scene = ReadScene(file);
    QAction* chosen = nullptr;
    for (QAction* action : ExampleActions())
      if (action->text() == QString::fromStdString(scene.Title).replace('&', "&&")) chosen = action;
    QVERIFY(chosen);
    chosen->trigger();
    QVERIFY2(p_->platform.messages.isEmpty(), qPrintable(p_->platform.messages.join(';')));
    QCOMPARE(p_->repaints, 1);
    QCOMPARE(FieldTexts(*p_->panel), SceneTexts(scene));
    // The scene's round aspect is in force: leaving x1 keeps its y2.
    QVERIFY(p_->view->PictureMenu->RoundAspectAction->isChecked());
    QVERIFY(p_->ActivatePanel());
    p_->panel->EditX1->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(p_->panel->EditR1, Qt::LeftButton);
    QCOMPARE(p_->panel->EditY2->text(), QString::fromStdString(scene.Texts.EditY2));
    QTemporaryDir dir;
    const QImage rendered = RenderScene(file, dir.filePath(QStringLiteral("scene.png")));
    QCOMPARE(rendered.size(), QSize(500, 600));
    const QString diff = FirstDifference(rendered, p_->view->View.Picture, 600);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
  }

  // A file that is not a scene shows its place and reason in the box and
  // changes nothing: no field, no drawing.
  void malformed_data() {
    QTest::addColumn<int>("row");
    const auto cases = quorvane::testing::MalformedScenes();
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) QTest::newRow(cases[i].why) << i;
  }
  void malformed() {
    QFETCH(int, row);
    const quorvane::testing::MalformedScene c =
        quorvane::testing::MalformedScenes()[static_cast<std::size_t>(row)];
    // A gallery scene in its look but at the designed grid, which every row
    // draws in a moment.
    quorvane::TScene open = ReadScene(GalleryFiles().front());
    open.Look.GridR = quorvane::DesignedGridR;
    open.Look.GridS = quorvane::DesignedGridS;
    QTemporaryDir dir;
    const QString opened = dir.filePath(QStringLiteral("open.quorvane"));
    std::string error;
    QVERIFY2(quorvane::WriteScene(opened.toStdString(), open, error), error.c_str());
    QVERIFY(scenes()->OpenScene(opened));
    const QStringList before = FieldTexts(*p_->panel);
    const quorvane::TPicture picture = p_->view->View.Picture;
    const int repaints = p_->repaints;
    const QString path = dir.filePath(QStringLiteral("bad.quorvane"));
    Write(path, c.text);
    QVERIFY(!scenes()->OpenScene(path));
    QCOMPARE(p_->platform.messages, QStringList{"Could not open the scene: " + path + ":" +
                                                QString::fromStdString(c.message)});
    QCOMPARE(FieldTexts(*p_->panel), before);
    QCOMPARE(p_->repaints, repaints);
    QVERIFY(FirstDifference(picture, p_->view->View.Picture).isEmpty());
  }

  // A scene saved from the program (Ctrl+Shift+S) and opened again (Ctrl+O)
  // gives the same fields and the same picture, whatever happened in
  // between; a name without an extension gets .quorvane.
  void saveAndOpenAgain() {
    QVERIFY(scenes()->OpenScene(GalleryFiles().front()));
    TypeInto(p_->panel->EditRovZ, QStringLiteral(" 2*sin(s)+r/3 "));
    TypeInto(p_->panel->EditD, QStringLiteral("55"));
    p_->panel->Plocha();
    QVERIFY(p_->platform.messages.isEmpty());
    const QStringList texts = FieldTexts(*p_->panel);
    const quorvane::TPicture picture = p_->view->View.Picture;
    QTemporaryDir dir;
    int asked = 0;
    p_->platform.OnChooseFile = [&](const TFileRequest& request) {
      ++asked;
      if (request.Kind != TFileRequest::Purpose::Save) return QString();
      return dir.filePath(QStringLiteral("mine"));
    };
    p_->view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p_->view));
    QTest::keyClick(p_->view, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(asked, 1);
    QVERIFY2(p_->platform.messages.isEmpty(), qPrintable(p_->platform.messages.join(';')));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"mine.quorvane"});
    QCOMPARE(ReadScene(dir.filePath(QStringLiteral("mine.quorvane"))).Aspect,
             quorvane::TAspect::Round);

    QVERIFY(scenes()->OpenScene(GalleryFiles().back()));
    QVERIFY(FieldTexts(*p_->panel) != texts);
    p_->platform.OnChooseFile = [&](const TFileRequest& request) {
      if (request.Kind != TFileRequest::Purpose::Open) return QString();
      return dir.filePath(QStringLiteral("mine.quorvane"));
    };
    QTest::keyClick(p_->view, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(FieldTexts(*p_->panel), texts);
    QVERIFY(FirstDifference(picture, p_->view->View.Picture).isEmpty());
  }

  // A save that fails says so and leaves the old file; a cancelled dialog
  // does nothing.
  void saveFails() {
    QTemporaryDir dir;
    p_->platform.OnChooseFile = [&](const TFileRequest&) {
      return dir.filePath(QStringLiteral("no/such/dir/a.quorvane"));
    };
    scenes()->SaveSceneAction->trigger();
    QCOMPARE(p_->platform.messages.size(), 1);
    QVERIFY2(p_->platform.messages.front().startsWith("Could not save the scene: " + dir.path()),
             qPrintable(p_->platform.messages.front()));
    p_->platform.OnChooseFile = [](const TFileRequest&) { return QString(); };
    scenes()->SaveSceneAction->trigger();
    scenes()->OpenSceneAction->trigger();
    QCOMPARE(p_->platform.messages.size(), 1);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  }

  // A scene file dropped on either window opens, whichever control is under
  // the cursor: a line edit does not take the file's name as its text.
  void drop_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("the control panel") << "Control_Panel";
    QTest::newRow("a formula field") << "EditRovX";
    QTest::newRow("a spin edit's text") << "SpinEditAlfa";
    QTest::newRow("the picture") << "Image";
  }
  void drop() {
    QFETCH(QString, target);
    QWidget* widget = target == "Image"           ? static_cast<QWidget*>(p_->view->Image)
                      : target == "Control_Panel" ? static_cast<QWidget*>(p_->panel)
                                                  : p_->panel->findChild<QWidget*>(target);
    if (target == "SpinEditAlfa") widget = p_->panel->SpinEditAlfa->Edit();
    QVERIFY(widget);
    const QString file = GalleryFiles().front();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    data.setText(file);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &dropped);
    QVERIFY(dropped.isAccepted());
    QCOMPARE(FieldTexts(*p_->panel), SceneTexts(ReadScene(file)));
    QCOMPARE(p_->repaints, 1);
  }

  // Text, or more than one file, is no scene: the drop is left to the
  // control (a line edit takes dropped text as always).
  void otherDropsAreNotScenes() {
    const QStringList before = FieldTexts(*p_->panel);
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(GalleryFiles()[0]), QUrl::fromLocalFile(GalleryFiles()[1])});
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &two, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(p_->view->Image, &dropped);
    QCOMPARE(FieldTexts(*p_->panel), before);
    QCOMPARE(p_->repaints, 0);
  }

  // The file named at start-up opens once the event loop runs.
  void openAtStart() {
    const QString file = GalleryFiles().back();
    scenes()->OpenAtStart(file);
    QCOMPARE(p_->repaints, 0);
    QTRY_COMPARE(p_->repaints, 1);
    QCOMPARE(FieldTexts(*p_->panel), SceneTexts(ReadScene(file)));
  }

  // The real program lists the gallery without a window, and refuses a
  // second file.
  void programArguments() {
    QProcess program;
    program.start(QStringLiteral(QV_PROGRAM), {QStringLiteral("--list-examples")});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), 0);
    const QStringList lines =
        QString::fromUtf8(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), GalleryFiles().size());
    for (const QString& line : lines) {
      const QStringList parts = line.split('\t');
      QCOMPARE(parts.size(), 2);
      QCOMPARE(QString::fromStdString(ReadScene(parts[1]).Title), parts[0]);
    }
    program.start(QStringLiteral(QV_PROGRAM), {QStringLiteral("a.quorvane"), QStringLiteral("b")});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), 2);
    QVERIFY(program.readAllStandardError().contains("usage: quorvane [FILE]"));
  }
};

QTEST_MAIN(TestScenes)
#include "tst_scenes.moc"
