// The recent scenes and the open scene's caption: the list's order, its
// de-duplication and its limit, a missing file taken off with a message; the
// caption and its mark after an edit and after a save; the question before
// leaving a scene with unsaved changes (another scene, New, Exit, closing the
// view window), answered through the real box. The settings are Qt's test
// location, so the user's own are untouched.
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "gui/gui_support.h"
#include "gui/scene_actions.h"

using namespace guitest;

namespace {

const QString Torus = QStringLiteral(QV_SOURCE_DIR "/data/scenes/torus.quorvane");

// The recent scenes as the submenu shows them (each entry's file), newest
// first.
QStringList MenuEntries(TSceneActions& scenes) {
  emit scenes.RecentMenu->aboutToShow();
  QStringList paths;
  for (QAction* action : scenes.RecentMenu->actions())
    if (action->isEnabled()) paths << action->data().toString();
  return paths;
}

QAction* MenuEntry(TSceneActions& scenes, const QString& path) {
  emit scenes.RecentMenu->aboutToShow();
  for (QAction* action : scenes.RecentMenu->actions())
    if (action->data().toString() == path) return action;
  return nullptr;
}

// Answers the question the command asks with the button; the box's text is
// kept. Empty when no question came.
QString Answer(const std::function<void()>& command, QMessageBox::StandardButton button) {
  QString text;
  ReadModalBox(command, [&](QMessageBox& box) {
    text = box.text();
    box.button(button)->click();
  });
  return text;
}

}  // namespace

class TestRecent : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QSettings settings(QStringLiteral("quorvane"), QStringLiteral("quorvane"));
    QVERIFY2(settings.fileName().contains(QStringLiteral(".qttest")),
             qPrintable(settings.fileName()));
    QVERIFY(QFile::exists(Torus));
  }
  void init() { QSettings(QStringLiteral("quorvane"), QStringLiteral("quorvane")).clear(); }

  void listOrderDuplicatesAndLimit() {
    QTemporaryDir dir;
    Program p;
    QCOMPARE(MenuEntries(*p.program->Scenes), QStringList());
    QCOMPARE(p.program->Scenes->RecentMenu->actions().size(), 1);  // "No recent scenes"
    QStringList saved;
    for (int i = 0; i < 12; ++i) {
      saved.prepend(dir.filePath(QStringLiteral("s%1.quorvane").arg(i)));
      QVERIFY(p.program->Scenes->SaveScene(saved.front()));
    }
    QCOMPARE(MenuEntries(*p.program->Scenes), saved.mid(0, 10));
    // Opening one again (by a name not written as before) moves it to the top, once.
    QVERIFY(p.program->Scenes->OpenScene(dir.path() + QStringLiteral("/./s5.quorvane")));
    QStringList expected = saved.mid(0, 10);
    expected.removeAll(dir.filePath(QStringLiteral("s5.quorvane")));
    expected.prepend(dir.filePath(QStringLiteral("s5.quorvane")));
    QCOMPARE(MenuEntries(*p.program->Scenes), expected);
    // A new program reads the same list from the settings; its panel is the
    // defaults all the same.
    p.program.reset();
    Program again;
    QCOMPARE(MenuEntries(*again.program->Scenes), expected);
    QVERIFY(again.panel->Texts() == quorvane::TPanelTexts{});
    QCOMPARE(again.view->windowTitle(), QStringLiteral("Quorvane"));
    QVERIFY(again.platform.messages.isEmpty());
  }

  void chosenEntryOpensAndMissingOneLeaves() {
    QTemporaryDir dir;
    const QString gone = dir.filePath(QStringLiteral("gone.quorvane"));
    Program p;
    QVERIFY(p.program->Scenes->SaveScene(gone));
    QVERIFY(p.program->Scenes->OpenScene(Torus));
    QCOMPARE(MenuEntries(*p.program->Scenes), (QStringList{Torus, gone}));
    QVERIFY(QFile::remove(gone));
    const quorvane::TPanelTexts before = p.panel->Texts();
    QAction* entry = MenuEntry(*p.program->Scenes, gone);
    QVERIFY(entry);
    entry->trigger();
    QCOMPARE(p.platform.messages.size(), 1);
    QVERIFY2(p.platform.messages.front().contains(QStringLiteral("gone.quorvane")) &&
                 p.platform.messages.front().contains(QStringLiteral("no longer there")),
             qPrintable(p.platform.messages.front()));
    QCOMPARE(MenuEntries(*p.program->Scenes), QStringList{Torus});
    QVERIFY(p.panel->Texts() == before);
    QCOMPARE(p.view->windowTitle(), QStringLiteral("Torus - Quorvane"));

    // An entry that is there opens its scene.
    p.panel->NewAction->trigger();
    QVERIFY(p.panel->Texts() == quorvane::TPanelTexts{});
    MenuEntry(*p.program->Scenes, Torus)->trigger();
    QVERIFY(p.panel->Texts() == ReadScene(Torus).Texts);
    QCOMPARE(p.view->windowTitle(), QStringLiteral("Torus - Quorvane"));
  }

  void captionAndItsMark() {
    QTemporaryDir dir;
    Program p;
    QCOMPARE(p.view->windowTitle(), QStringLiteral("Quorvane"));
    // Without a scene an edit marks nothing.
    p.panel->EditRovX->setText(QStringLiteral("r"));
    QCOMPARE(p.view->windowTitle(), QStringLiteral("Quorvane"));
    QVERIFY(!p.program->Scenes->Modified());

    QVERIFY(p.program->Scenes->OpenScene(Torus));
    QCOMPARE(p.view->windowTitle(), QStringLiteral("Torus - Quorvane"));
    QVERIFY(p.ActivatePanel());
    TypeInto(p.panel->EditD, QStringLiteral("90"));
    QCOMPARE(p.view->windowTitle(), QStringLiteral("*Torus - Quorvane"));
    // Back to the file's text: no mark.
    TypeInto(p.panel->EditD, QString::fromStdString(ReadScene(Torus).Texts.EditD));
    QCOMPARE(p.view->windowTitle(), QStringLiteral("Torus - Quorvane"));
    TypeInto(p.panel->EditD, QStringLiteral("90"));
    QVERIFY(p.program->Scenes->Modified());

    // Saved: the saved file is the open scene, the title kept.
    const QString copy = dir.filePath(QStringLiteral("ring.quorvane"));
    QVERIFY(p.program->Scenes->SaveScene(copy));
    QCOMPARE(p.view->windowTitle(), QStringLiteral("Torus - Quorvane"));
    QCOMPARE(ReadScene(copy).Texts.EditD, std::string("90"));
    QCOMPARE(MenuEntries(*p.program->Scenes).front(), copy);

    // A scene without a title is named by its file.
    p.panel->NewAction->trigger();
    QCOMPARE(p.view->windowTitle(), QStringLiteral("Quorvane"));
    QVERIFY(p.program->Scenes->SaveScene(dir.filePath(QStringLiteral("plain.quorvane"))));
    QCOMPARE(p.view->windowTitle(), QStringLiteral("plain - Quorvane"));
  }

  void unsavedChangesAskFirst() {
    QTemporaryDir dir;
    const QString mine = dir.filePath(QStringLiteral("mine.quorvane"));
    QVERIFY(QFile::copy(Torus, mine));
    Program p;
    QVERIFY(p.program->Scenes->OpenScene(mine));
    p.panel->EditD->setText(QStringLiteral("77"));
    const quorvane::TPanelTexts edited = p.panel->Texts();

    // Cancel: nothing changes.
    bool opened = true;
    QString question =
        Answer([&] { opened = p.program->Scenes->OpenScene(Torus); }, QMessageBox::Cancel);
    QVERIFY2(question.contains(QStringLiteral("\"Torus\"")), qPrintable(question));
    QVERIFY(!opened);
    QVERIFY(p.panel->Texts() == edited);
    QCOMPARE(p.view->windowTitle(), QStringLiteral("*Torus - Quorvane"));
    QVERIFY(ReadScene(mine).Texts == ReadScene(Torus).Texts);

    // Save: the changes go to the open scene's file, then the other opens.
    Answer([&] { opened = p.program->Scenes->OpenScene(Torus); }, QMessageBox::Save);
    QVERIFY(opened);
    QVERIFY(ReadScene(mine).Texts == edited);
    QVERIFY(p.panel->Texts() == ReadScene(Torus).Texts);
    QCOMPARE(p.view->windowTitle(), QStringLiteral("Torus - Quorvane"));

    // Discard, on New: the file stays, the defaults are drawn.
    p.panel->EditD->setText(QStringLiteral("66"));
    Answer([&] { p.panel->NewAction->trigger(); }, QMessageBox::Discard);
    QVERIFY(p.panel->Texts() == quorvane::TPanelTexts{});
    QCOMPARE(p.view->windowTitle(), QStringLiteral("Quorvane"));
    QVERIFY(ReadScene(Torus).Texts.EditD != "66");

    // Exit and closing the view window: Cancel keeps the program going.
    QVERIFY(p.program->Scenes->OpenScene(mine));
    p.panel->EditD->setText(QStringLiteral("55"));
    Answer([&] { p.panel->Exit_Button->click(); }, QMessageBox::Cancel);
    QVERIFY(p.platform.exits.isEmpty());
    QVERIFY(p.view->isVisible());
    Answer([&] { p.view->close(); }, QMessageBox::Cancel);
    QVERIFY(p.view->isVisible());
    Answer([&] { p.panel->Exit_Button->click(); }, QMessageBox::Discard);
    QCOMPARE(p.platform.exits, QList<int>{0});
    QVERIFY(ReadScene(mine).Texts == edited);
  }

  void withoutChangesNothingAsks() {
    Program p;
    // Any box that shows is recorded and closed, so that none can hang the test.
    QStringList asked;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        asked << box->text();
        box->reject();
      }
    });
    watch.start(10);
    p.panel->EditD->setText(QStringLiteral("12"));
    p.panel->NewAction->trigger();
    QVERIFY(p.program->Scenes->OpenScene(Torus));
    QVERIFY(p.program->Scenes->OpenScene(Torus));
    p.panel->NewAction->trigger();
    QVERIFY(p.program->Scenes->OpenScene(Torus));
    p.panel->Exit_Button->click();
    QCOMPARE(asked, QStringList());
    QCOMPARE(p.platform.exits, QList<int>{0});
  }
};

QTEST_MAIN(TestRecent)
#include "tst_recent.moc"
