// Saving and opening through the desktop platform's real file dialog: the
// chosen type's extension added to a typed name, the question before a file
// is replaced asked for that name, the folder used last; Save Scene As's
// proposed name and the title it keeps; the commands' shortcuts from the
// control panel; and the desktop's colour dialog.
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "gui/scene_actions.h"
#include "gui_support.h"
#include "io/scene_file.h"

namespace {

const QString PictureTypes = QStringLiteral(
    "PNG picture (*.png);;BMP picture (*.bmp);;SVG drawing (*.svg);;PDF document (*.pdf)");

// Runs act on the modal widget of type W once it shows (within 5 s).
template <class W>
void WhenShown(const std::function<void(W&)>& act) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
    if (!w || !w->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    act(*w);
  });
  poll->start(10);
}

// In the dialog: chooses the type as a user does in its list, types the
// name into its name field and presses Enter.
void ChooseTypeAndName(QFileDialog& dialog, const QString& type, const QString& name) {
  auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  QVERIFY(types);
  const int index = types->findText(type);
  QVERIFY(index >= 0);
  // With the keys, as a user walks the list (each step is an activation).
  types->setFocus();
  while (types->currentIndex() != index)
    QTest::keyClick(types, types->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
  auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  QVERIFY(edit);
  edit->selectAll();
  QTest::keyClicks(edit, name);
  QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace

class TestFileDialogs : public QObject {
  Q_OBJECT

 private slots:
  // "SVG drawing" chosen and "pic" typed: the dialog gives pic.svg and the
  // chosen type; with pic.svg there, it asks before replacing pic.svg (a
  // "No" keeps the dialog open), and the next dialog opens in that folder.
  void typedNameGetsTheChosenTypesExtension() {
    QTemporaryDir dir;
    TDesktopPlatform platform;
    QString chosen;
    WhenShown<QFileDialog>(
        [](QFileDialog& d) { ChooseTypeAndName(d, QStringLiteral("SVG drawing (*.svg)"), "pic"); });
    QString path =
        platform.ChooseFile(nullptr, {TFileRequest::Purpose::Save, "Save Picture As",
                                      dir.filePath("surface.png"), PictureTypes, &chosen});
    QCOMPARE(path, dir.filePath("pic.svg"));
    QCOMPARE(chosen, QStringLiteral("SVG drawing (*.svg)"));

    QFile existing(dir.filePath("pic.svg"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    QString question;
    int questions = 0;
    WhenShown<QFileDialog>([&](QFileDialog& d) {
      WhenShown<QMessageBox>([&](QMessageBox& box) {
        question = box.text();
        ++questions;
        QTest::mouseClick(box.button(QMessageBox::No), Qt::LeftButton);
        // Still the dialog; the name typed anew as a PNG.
        WhenShown<QFileDialog>(
            [](QFileDialog& again) { ChooseTypeAndName(again, "PNG picture (*.png)", "pic"); });
      });
      ChooseTypeAndName(d, QStringLiteral("SVG drawing (*.svg)"), "pic");
    });
    chosen.clear();
    path = platform.ChooseFile(nullptr, {TFileRequest::Purpose::Save, "Save Picture As",
                                         "surface.png", PictureTypes, &chosen});
    QCOMPARE(questions, 1);
    QVERIFY2(question.contains("pic.svg"), qPrintable(question));
    QCOMPARE(path, dir.filePath("pic.png"));
    QCOMPARE(chosen, QStringLiteral("PNG picture (*.png)"));

    // An open dialog starts in the folder the last one chose.
    QString folder;
    WhenShown<QFileDialog>([&](QFileDialog& d) {
      folder = d.directory().absolutePath();
      d.reject();
    });
    QCOMPARE(platform.ChooseFile(nullptr, {TFileRequest::Purpose::Open, "Open Scene", QString(),
                                           "Quorvane scene (*.quorvane)"}),
             QString());
    QCOMPARE(folder, QFileInfo(dir.path()).absoluteFilePath());
  }

  // The colour dialog of the Picture menu's colours: Qt's own, with the
  // title given, starting at the colour given; a colour typed into its HTML
  // field and Enter give that colour, Escape none.
  void colourDialog() {
    TDesktopPlatform platform;
    QString title, started_at;
    WhenShown<QColorDialog>([&](QColorDialog& d) {
      title = d.windowTitle();
      started_at = d.currentColor().name();
      QLineEdit* html = nullptr;
      for (QLineEdit* edit : d.findChildren<QLineEdit*>())
        if (edit->text() == started_at) html = edit;
      if (!html) return d.reject();
      html->selectAll();
      QTest::keyClicks(html, "#129a56");
      QTest::keyClick(html, Qt::Key_Return);
    });
    const std::optional<quorvane::TRgb> chosen =
        platform.ChooseColour(nullptr, "Front Colour", quorvane::TRgb{0x8f, 0xeb, 0xff});
    QCOMPARE(title, QStringLiteral("Front Colour"));
    QCOMPARE(started_at, QStringLiteral("#8febff"));
    QVERIFY(chosen);
    QCOMPARE(*chosen, (quorvane::TRgb{0x12, 0x9a, 0x56}));
    WhenShown<QColorDialog>([](QColorDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    QVERIFY(!platform.ChooseColour(nullptr, "Back Colour", quorvane::TRgb{1, 2, 3}));
  }

  // The view window's Save Picture As with the SVG type and a name the
  // platform returns bare: an SVG is written, not a PNG named ".png".
  void savePictureAsWritesTheChosenType() {
    QTemporaryDir dir;
    guitest::Program p;
    QTest::keyClick(p.panel->SpinEditAlfa->Edit(), Qt::Key_Up);
    p.platform.OnChooseFile = [&](const TFileRequest& r) {
      *r.ChosenFilter = QStringLiteral("SVG drawing (*.svg)");
      return dir.filePath("bare");
    };
    p.view->SavePictureAction->trigger();
    QVERIFY(QFileInfo::exists(dir.filePath("bare.svg")));
    QVERIFY(!QFileInfo::exists(dir.filePath("bare.png")));
  }

  // Save Scene As proposes a name from the open scene's title and writes its
  // title and description again; before any scene, "surface.quorvane".
  void saveSceneKeepsTitleAndProposesItsName() {
    QCOMPARE(TSceneActions::SceneFileName(""), QStringLiteral("surface.quorvane"));
    QCOMPARE(TSceneActions::SceneFileName(QStringLiteral("Möbius band")),
             QStringLiteral("möbius-band.quorvane"));
    QCOMPARE(TSceneActions::SceneFileName("Enneper's surface!"),
             QStringLiteral("enneper-s-surface.quorvane"));
    QTemporaryDir dir;
    guitest::Program p;
    QString proposed;
    p.platform.OnChooseFile = [&](const TFileRequest& r) {
      proposed = r.Suggested;
      return dir.filePath("saved.quorvane");
    };
    p.program->Scenes->SaveSceneAction->trigger();
    QCOMPARE(proposed, QStringLiteral("surface.quorvane"));
    QVERIFY(
        p.program->Scenes->OpenScene(QStringLiteral(QV_SOURCE_DIR "/data/scenes/torus.quorvane")));
    p.program->Scenes->SaveSceneAction->trigger();
    QCOMPARE(proposed, QStringLiteral("torus.quorvane"));
    quorvane::TScene saved;
    std::string error;
    QVERIFY2(quorvane::ReadScene(dir.filePath("saved.quorvane").toStdString(), saved, error),
             error.c_str());
    QCOMPARE(QString::fromStdString(saved.Title), QStringLiteral("Torus"));
    QVERIFY(!saved.Description.empty());
  }

  // F1, Ctrl+O, Ctrl+S, Ctrl+Shift+S, Ctrl+C and Ctrl+P from the control
  // panel, with the focus on its Start button, as from the view window.
  void shortcutsFromThePanel_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("F1") << QKeySequence(Qt::Key_F1);
    QTest::newRow("Ctrl+O") << QKeySequence(Qt::CTRL | Qt::Key_O);
    QTest::newRow("Ctrl+S") << QKeySequence(Qt::CTRL | Qt::Key_S);
    QTest::newRow("Ctrl+Shift+S") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    QTest::newRow("Ctrl+C") << QKeySequence(Qt::CTRL | Qt::Key_C);
    QTest::newRow("Ctrl+P") << QKeySequence(Qt::CTRL | Qt::Key_P);
  }
  void shortcutsFromThePanel() {
    QFETCH(QKeySequence, keys);
    guitest::Program p;
    QVERIFY(p.ActivatePanel());
    QAction* action = nullptr;
    for (QAction* a : p.view->actions())
      if (a->shortcut() == keys) action = a;
    QVERIFY(action);
    int triggered = 0;
    connect(action, &QAction::triggered, [&] { ++triggered; });
    p.panel->Start_Button->setFocus();
    QTest::keySequence(p.panel, keys);
    QCOMPARE(triggered, 1);
  }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_file_dialogs.moc"
