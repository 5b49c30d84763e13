// The view window's Picture submenu, through the real menus: each choice of
// the look is in force at once (checked in its group, the drawing redrawn as
// an angle change redraws it, the picture the core's with those options),
// the designed choice brings back the designed picture, nothing is drawn
// before the first drawing, and "Other..." takes any grid within the bound
// and refuses anything else with a message.
#include <QFile>
#include <QInputDialog>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "gui/gui_support.h"
#include "gui/picture_menu.h"
#include "gui/scene_actions.h"

using namespace guitest;
using quorvane::TFineOptions;

namespace {

// One choice of the menu: the path to it, what it sets, the path to the
// designed choice of its part, and what its part then checks (the choice
// alone unless given).
struct TLookRow {
  const char* Name;
  QStringList Path;
  std::function<void(TFineOptions&)> Sets;
  QStringList DesignedPath;
  QStringList Checked = {};
};

const QString Grid = QStringLiteral("Grid"), Depth = QStringLiteral("Depth"),
              Shading = QStringLiteral("Shading"), Colour = QStringLiteral("Colour"),
              Axis = QStringLiteral("Axis Ribbon");
const QString DesignedGrid = QStringLiteral("80 x 20 (as designed)");
const QString TwoSides = QStringLiteral("Two Sides (as designed)");
using quorvane::TColourBy;
using quorvane::TPalette;

const TLookRow LookRows[] = {
    {"grid 160 x 40",
     {"Picture", Grid, "160 x 40"},
     [](TFineOptions& o) { o.GridR = 160, o.GridS = 40; },
     {"Picture", Grid, DesignedGrid}},
    {"grid 200 x 50",
     {"Picture", Grid, "200 x 50"},
     [](TFineOptions& o) { o.GridR = 200, o.GridS = 50; },
     {"Picture", Grid, DesignedGrid}},
    {"grid 400 x 100",
     {"Picture", Grid, "400 x 100"},
     [](TFineOptions& o) { o.GridR = 400, o.GridS = 100; },
     {"Picture", Grid, DesignedGrid}},
    {"grid 1000 x 250",
     {"Picture", Grid, "1000 x 250"},
     [](TFineOptions& o) { o.GridR = 1000, o.GridS = 250; },
     {"Picture", Grid, DesignedGrid}},
    {"depth per pixel",
     {"Picture", Depth, "Per Pixel"},
     [](TFineOptions& o) { o.Depth = quorvane::TDepthMode::Pixel; },
     {"Picture", Depth, "Far to Near (as designed)"}},
    {"shading smooth",
     {"Picture", Shading, "Smooth"},
     [](TFineOptions& o) { o.Shading = quorvane::TShading::Smooth; },
     {"Picture", Shading, "Flat (as designed)"}},
    {"colour by z",
     {"Picture", Colour, "By z"},
     [](TFineOptions& o) { o.ColourBy = TColourBy::Z; },
     {"Picture", Colour, TwoSides},
     {"By z", "Viridis"}},
    {"colour by r",
     {"Picture", Colour, "By r"},
     [](TFineOptions& o) { o.ColourBy = TColourBy::R; },
     {"Picture", Colour, TwoSides},
     {"By r", "Viridis"}},
    {"colour by s",
     {"Picture", Colour, "By s"},
     [](TFineOptions& o) { o.ColourBy = TColourBy::S; },
     {"Picture", Colour, TwoSides},
     {"By s", "Viridis"}},
    // A palette chosen under the two sides colours by z.
    {"palette viridis",
     {"Picture", Colour, "Viridis"},
     [](TFineOptions& o) { o.ColourBy = TColourBy::Z; },
     {"Picture", Colour, TwoSides},
     {"By z", "Viridis"}},
    {"palette cividis",
     {"Picture", Colour, "Cividis"},
     [](TFineOptions& o) { o.ColourBy = TColourBy::Z, o.Palette = TPalette::Cividis; },
     {"Picture", Colour, TwoSides},
     {"By z", "Cividis"}},
    {"palette plasma",
     {"Picture", Colour, "Plasma"},
     [](TFineOptions& o) { o.ColourBy = TColourBy::Z, o.Palette = TPalette::Plasma; },
     {"Picture", Colour, TwoSides},
     {"By z", "Plasma"}},
    {"palette inferno",
     {"Picture", Colour, "Inferno"},
     [](TFineOptions& o) { o.ColourBy = TColourBy::Z, o.Palette = TPalette::Inferno; },
     {"Picture", Colour, TwoSides},
     {"By z", "Inferno"}},
    {"palette magma",
     {"Picture", Colour, "Magma"},
     [](TFineOptions& o) { o.ColourBy = TColourBy::Z, o.Palette = TPalette::Magma; },
     {"Picture", Colour, TwoSides},
     {"By z", "Magma"}},
    {"palette grey",
     {"Picture", Colour, "Grey"},
     [](TFineOptions& o) { o.ColourBy = TColourBy::Z, o.Palette = TPalette::Grey; },
     {"Picture", Colour, TwoSides},
     {"By z", "Grey"}},
    {"axis ribbon hidden",
     {"Picture", Axis, "Hidden"},
     [](TFineOptions& o) { o.Axis = false; },
     {"Picture", Axis, "Shown (as designed)"}},
};

// The one checked action of a menu's group, by its text.
QStringList Checked(const QMenu& menu) {
  QStringList checked;
  for (QAction* action : menu.actions())
    if (action->isChecked()) checked << action->text();
  return checked;
}

}  // namespace

class TestPictureMenu : public QObject {
  Q_OBJECT

  std::unique_ptr<Program> p_;

  // The picture in the view against the core's of the panel's texts with
  // these options; empty when they are the same.
  QString DiffersFromCore(const TFineOptions& look) {
    const CoreRun core(p_->panel->PanelTexts(), CoreRun::Redraw, look);
    return FirstDifference(core.drawing.Picture(), p_->view->View.Picture);
  }

  // Answers the grid's dialog: types text and presses Enter, or cancels
  // (Escape) when text is null. Returns the dialog's prompt.
  QString AnswerGrid(const QString& text) {
    QString prompt;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      poll.stop();
      prompt = dialog->labelText();
      auto* edit = dialog->findChild<QLineEdit*>();
      if (text.isNull() || !edit) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        return;
      }
      TypeInto(edit, text);
      QTest::keyClick(edit, Qt::Key_Return);
    });
    poll.start(20);
    ChooseFromContextMenu(p_->view, {"Picture", Grid, "Other..."});
    return prompt;
  }

 private slots:
  void init() { p_ = std::make_unique<Program>(); }
  void cleanup() { p_.reset(); }

  // The submenu's parts and their choices as the user sees them, the
  // designed ones checked.
  void parts() {
    QVERIFY(ChooseFromContextMenu(p_->view, {"Picture"}).contains("Picture"));
    QCOMPARE(MenuTexts(*p_->view->PictureMenu),
             (QStringList{Grid, Depth, Shading, Colour, "Colours", Axis, "Aspect"}));
    TPictureMenu* menu = p_->view->PictureMenu;
    QCOMPARE(MenuTexts(*menu->GridMenu), (QStringList{DesignedGrid, "160 x 40", "200 x 50",
                                                      "400 x 100", "1000 x 250", "Other..."}));
    QCOMPARE(MenuTexts(*menu->DepthMenu), (QStringList{"Far to Near (as designed)", "Per Pixel"}));
    QCOMPARE(MenuTexts(*menu->ShadingMenu), (QStringList{"Flat (as designed)", "Smooth"}));
    QCOMPARE(MenuTexts(*menu->ColourMenu),
             (QStringList{TwoSides, "By z", "By r", "By s", "[Palette]", "Viridis", "Cividis",
                          "Plasma", "Inferno", "Magma", "Grey"}));
    QCOMPARE(MenuTexts(*menu->ColoursMenu),
             (QStringList{"Front (#8febff)...", "Back (#ffbc70)...", "Background (#ffffe6)...", "-",
                          "Designed Colours"}));
    QCOMPARE(Checked(*menu->ColoursMenu), QStringList{"Designed Colours"});
    QCOMPARE(MenuTexts(*menu->AxisMenu), (QStringList{"Shown (as designed)", "Hidden"}));
    QCOMPARE(Checked(*menu->ShadingMenu), QStringList{"Flat (as designed)"});
    // Under the two sides no palette is in force.
    QCOMPARE(Checked(*menu->ColourMenu), QStringList{TwoSides});
    QCOMPARE(Checked(*menu->GridMenu), QStringList{DesignedGrid});
    QCOMPARE(Checked(*menu->DepthMenu), QStringList{"Far to Near (as designed)"});
    QCOMPARE(Checked(*menu->AxisMenu), QStringList{"Shown (as designed)"});
    QCOMPARE(Checked(*menu->AspectMenu), QStringList{"As Designed"});
    QCOMPARE(p_->repaints, 0);
  }

  // A choice is checked alone in its group and redraws at once with it, as
  // the core draws those options; the same choice again draws nothing; the
  // designed choice draws the designed picture again, byte for byte.
  void choice_data() {
    QTest::addColumn<int>("row");
    for (std::size_t i = 0; i < std::size(LookRows); ++i)
      QTest::newRow(LookRows[i].Name) << static_cast<int>(i);
  }
  void choice() {
    QFETCH(int, row);
    const TLookRow& r = LookRows[row];
    // At a vertical angle of 35 the ribbon shows above the surface.
    QTest::keyClick(p_->panel->SpinEditBeta->Edit(), Qt::Key_Up);
    QTest::keyClick(p_->panel->SpinEditBeta->Edit(), Qt::Key_Up);
    QCOMPARE(p_->repaints, 2);
    const quorvane::TPicture designed = p_->view->View.Picture;
    QVERIFY(DiffersFromCore(TFineOptions()).isEmpty());

    ChooseFromContextMenu(p_->view, r.Path);
    TFineOptions expected;
    r.Sets(expected);
    QCOMPARE(p_->repaints, 3);
    QCOMPARE(p_->view->Look(), expected);
    QString diff = DiffersFromCore(expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QVERIFY(!FirstDifference(designed, p_->view->View.Picture).isEmpty());
    for (QMenu* menu : p_->view->PictureMenu->findChildren<QMenu*>())
      if (menu->title() == r.Path[1])
        QCOMPARE(Checked(*menu), r.Checked.isEmpty() ? QStringList{r.Path[2]} : r.Checked);

    ChooseFromContextMenu(p_->view, r.Path);
    QCOMPARE(p_->repaints, 3);

    ChooseFromContextMenu(p_->view, r.DesignedPath);
    QCOMPARE(p_->repaints, 4);
    diff = FirstDifference(designed, p_->view->View.Picture);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    TFineOptions back = TFineOptions();
    // The palette stays chosen, in force again with a colour by value.
    back.Palette = expected.Palette;
    QCOMPARE(p_->view->Look(), back);
    for (QMenu* menu : p_->view->PictureMenu->findChildren<QMenu*>())
      if (menu->title() == r.Path[1]) QCOMPARE(Checked(*menu), QStringList{r.DesignedPath[2]});
    QVERIFY(p_->platform.messages.isEmpty());
  }

  // "Colours": each colour is asked of the colour dialog (titled for it,
  // starting at the colour in force), shown in the menu by its text and
  // swatch, and drawn at once as quorvane-render draws its option; Cancel
  // and the colour in force draw nothing, nor does a designed colour chosen
  // under the designed ones. Each choice is an Undo step, Save Scene writes
  // it, and "Designed Colours" brings back the designed picture.
  void colours_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("designed");
    QTest::newRow("front") << "Front"
                           << "--front"
                           << "#8febff";
    QTest::newRow("back") << "Back"
                          << "--back"
                          << "#ffbc70";
    QTest::newRow("background") << "Background"
                                << "--background"
                                << "#ffffe6";
  }
  void colours() {
    QFETCH(QString, name);
    QFETCH(QString, option);
    QFETCH(QString, designed);
    using quorvane::TRgb;
    const auto member = name == "Front"  ? &TFineOptions::Front
                        : name == "Back" ? &TFineOptions::Back
                                         : &TFineOptions::Background;
    std::optional<TRgb> parsed;
    QVERIFY(!quorvane::ParseColour(designed.toStdString(), parsed));
    const TRgb designed_rgb = *parsed;
    TPictureMenu* menu = p_->view->PictureMenu;
    QAction* action = name == "Front"  ? menu->FrontColourAction
                      : name == "Back" ? menu->BackColourAction
                                       : menu->BackgroundColourAction;
    QTest::keyClick(p_->panel->SpinEditAlfa->Edit(), Qt::Key_Up);
    const quorvane::TPicture designed_picture = p_->view->View.Picture;
    std::optional<TRgb> answer;
    p_->platform.OnChooseColour = [&](const QString&, TRgb) { return answer; };
    const auto choose = [&] {
      ChooseFromContextMenu(p_->view, {"Picture", "Colours", action->text()});
    };

    // Cancel, then the designed colour itself: nothing changes.
    choose();
    answer = designed_rgb;
    choose();
    QCOMPARE(p_->repaints, 1);
    QCOMPARE(p_->view->Look(), TFineOptions());
    QCOMPARE(p_->platform.colour_requests.size(), std::size_t{2});
    QCOMPARE(p_->platform.colour_requests[0].Title, name + " Colour");
    QCOMPARE(p_->platform.colour_requests[0].Initial, designed_rgb);

    answer = TRgb{0x12, 0x9a, 0x56};
    choose();
    QCOMPARE(p_->repaints, 2);
    QCOMPARE(p_->view->Look().*member, answer);
    QCOMPARE(action->text(), name + " (#129a56)...");
    QCOMPARE(action->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(0x12, 0x9a, 0x56));
    QCOMPARE(Checked(*menu->ColoursMenu), QStringList());
    QVERIFY(!FirstDifference(designed_picture, p_->view->View.Picture).isEmpty());
    QTemporaryDir dir;
    const QString rendered = dir.filePath("rendered.png");
    QCOMPARE(
        QProcess::execute(QV_RENDER_TOOL, {"--alpha", "35", option, "#129A56", "-o", rendered}), 0);
    const QString diff = FirstDifference(QImage(rendered), p_->view->View.Picture, 600);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // The dialog starts at the colour in force; the same again draws nothing.
    choose();
    QCOMPARE(p_->platform.colour_requests.back().Initial, *answer);
    QCOMPARE(p_->repaints, 2);

    QVERIFY(p_->program->Scenes->SaveScene(dir.filePath("coloured.quorvane")));
    QCOMPARE(ReadScene(dir.filePath("coloured.quorvane")).Look.*member, answer);
    p_->panel->UndoAction->trigger();
    QCOMPARE(p_->view->Look(), TFineOptions());
    QVERIFY(FirstDifference(designed_picture, p_->view->View.Picture).isEmpty());
    QCOMPARE(action->text(), name + " (" + designed + ")...");
    p_->panel->RedoAction->trigger();
    QCOMPARE(p_->view->Look().*member, answer);

    ChooseFromContextMenu(p_->view, {"Picture", "Colours", "Designed Colours"});
    QCOMPARE(p_->repaints, 5);
    QCOMPARE(p_->view->Look(), TFineOptions());
    QCOMPARE(Checked(*menu->ColoursMenu), QStringList{"Designed Colours"});
    QVERIFY(FirstDifference(designed_picture, p_->view->View.Picture).isEmpty());
    QVERIFY(p_->platform.messages.isEmpty());
  }

  // A palette chosen while a value picks the colour keeps that value; the
  // two sides again show no palette, and a colour by value brings back the
  // palette chosen last.
  void paletteKeepsTheValue() {
    TPictureMenu* menu = p_->view->PictureMenu;
    ChooseFromContextMenu(p_->view, {"Picture", Colour, "By r"});
    ChooseFromContextMenu(p_->view, {"Picture", Colour, "Magma"});
    QCOMPARE(p_->view->Look().ColourBy, TColourBy::R);
    QCOMPARE(p_->view->Look().Palette, TPalette::Magma);
    QCOMPARE(Checked(*menu->ColourMenu), (QStringList{"By r", "Magma"}));
    ChooseFromContextMenu(p_->view, {"Picture", Colour, TwoSides});
    QCOMPARE(Checked(*menu->ColourMenu), QStringList{TwoSides});
    ChooseFromContextMenu(p_->view, {"Picture", Colour, "By s"});
    QCOMPARE(Checked(*menu->ColourMenu), (QStringList{"By s", "Magma"}));
    QCOMPARE(p_->repaints, 0);
  }

  // Before the first drawing the view stays blank: a choice draws nothing,
  // and the first drawing has it.
  void noDrawingBeforeTheFirst() {
    const quorvane::TPicture blank = p_->view->View.Picture;
    ChooseFromContextMenu(p_->view, {"Picture", Depth, "Per Pixel"});
    ChooseFromContextMenu(p_->view, {"Picture", Grid, "160 x 40"});
    QCOMPARE(p_->repaints, 0);
    QVERIFY(FirstDifference(blank, p_->view->View.Picture).isEmpty());
    QTest::keyClick(p_->panel->SpinEditAlfa->Edit(), Qt::Key_Up);
    QCOMPARE(p_->repaints, 1);
    TFineOptions expected;
    expected.Depth = quorvane::TDepthMode::Pixel;
    expected.GridR = 160;
    expected.GridS = 40;
    const QString diff = DiffersFromCore(expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
  }

  // "Other..." asks for NR,NS: a grid within the bound is taken, drawn and
  // named by the checked item; anything else is refused in words and
  // changes nothing, as does Cancel.
  void otherGrid_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("300,70") << "300,70"
                            << "";
    QTest::newRow("blanks around") << " 7,3 "
                                   << "";
    QTest::newRow("not numbers")
        << "abc"
        << "The grid wants NR,NS, two whole numbers of steps from 1 on such as 1000,250, not "
           "\"abc\".";
    QTest::newRow("no steps of s")
        << "10,0"
        << "The grid wants NR,NS, two whole numbers of steps from 1 on such as 1000,250, not "
           "\"10,0\".";
    QTest::newRow("beyond the bound")
        << "2048,2048"
        << "The grid 2048,2048 makes more than 4194304 facets ((NR + 1) x (NS + 1) at most "
           "4194304).";
    QTest::newRow("cancelled") << QString() << "";
  }
  void otherGrid() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    // Drawn at a small grid first, so that a large one is not drawn.
    ChooseFromContextMenu(p_->view, {"Picture", Grid, "160 x 40"});
    QTest::keyClick(p_->panel->SpinEditAlfa->Edit(), Qt::Key_Up);
    QCOMPARE(p_->repaints, 1);
    const bool takes = !typed.isNull() && message.isEmpty();
    const QString prompt = AnswerGrid(typed);
    QCOMPARE(prompt, QStringLiteral("Steps of r and of s, as NR,NS (at most 4194304 facets, "
                                    "(NR + 1) x (NS + 1)):"));
    TPictureMenu* menu = p_->view->PictureMenu;
    if (!takes) {
      QCOMPARE(p_->platform.messages, message.isEmpty() ? QStringList() : QStringList{message});
      QCOMPARE(p_->repaints, 1);
      QCOMPARE(p_->view->Look().GridR, 160);
      QCOMPARE(p_->view->Look().GridS, 40);
      QCOMPARE(Checked(*menu->GridMenu), QStringList{"160 x 40"});
      return;
    }
    const QStringList numbers = typed.trimmed().split(',');
    QCOMPARE(p_->view->Look().GridR, numbers[0].toInt());
    QCOMPARE(p_->view->Look().GridS, numbers[1].toInt());
    QCOMPARE(Checked(*menu->GridMenu),
             QStringList{QStringLiteral("Other (%1 x %2)...").arg(numbers[0], numbers[1])});
    QCOMPARE(p_->repaints, 2);
    QVERIFY(p_->platform.messages.isEmpty());
    const QString diff = DiffersFromCore(p_->view->Look());
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // A preset again names "Other..." as it was.
    ChooseFromContextMenu(p_->view, {"Picture", Grid, DesignedGrid});
    QCOMPARE(menu->OtherGridAction->text(), QStringLiteral("Other..."));
    QVERIFY(!menu->OtherGridAction->isChecked());
  }

  // A look chosen is a step of Undo as a drawing is, and an aspect chosen a
  // step of its own (which draws nothing): Undo brings back the look and the
  // texts that drew, Redo the later ones; New brings back the designed look
  // and aspect with the defaults.
  void undoRedoAndNewKeepTheLook() {
    TControl_Panel* c = p_->panel;
    TPictureMenu* menu = p_->view->PictureMenu;
    QTest::keyClick(c->SpinEditAlfa->Edit(), Qt::Key_Up);
    const quorvane::TPicture designed = p_->view->View.Picture;
    ChooseFromContextMenu(p_->view, {"Picture", Depth, "Per Pixel"});
    const quorvane::TPicture per_pixel = p_->view->View.Picture;
    ChooseFromContextMenu(p_->view, {"Picture", "Aspect", "Round"});
    QCOMPARE(p_->repaints, 2);
    QCOMPARE(c->UndoAction->text(), QStringLiteral("Undo"));

    c->UndoAction->trigger();
    QCOMPARE(p_->view->Aspect(), quorvane::TAspect::Designed);
    QCOMPARE(Checked(*menu->AspectMenu), QStringList{"As Designed"});
    QCOMPARE(p_->view->Look().Depth, quorvane::TDepthMode::Pixel);
    QVERIFY(FirstDifference(per_pixel, p_->view->View.Picture).isEmpty());
    c->UndoAction->trigger();
    QCOMPARE(p_->view->Look().Depth, quorvane::TDepthMode::Sort);
    QCOMPARE(Checked(*menu->DepthMenu), QStringList{"Far to Near (as designed)"});
    QVERIFY(FirstDifference(designed, p_->view->View.Picture).isEmpty());
    QVERIFY(!c->UndoAction->isEnabled());
    c->RedoAction->trigger();
    c->RedoAction->trigger();
    QCOMPARE(p_->view->Look().Depth, quorvane::TDepthMode::Pixel);
    QCOMPARE(p_->view->Aspect(), quorvane::TAspect::Round);
    QCOMPARE(Checked(*menu->DepthMenu), QStringList{"Per Pixel"});
    QVERIFY(FirstDifference(per_pixel, p_->view->View.Picture).isEmpty());
    QVERIFY(!c->RedoAction->isEnabled());

    ChooseFromContextMenu(p_->view, {"Picture", Grid, "160 x 40"});
    TypeInto(c->EditRovZ, "sin(r)");
    c->NewAction->trigger();
    QCOMPARE(c->EditRovZ->text(), QStringLiteral("0.8*r+2*sin(s)+2"));
    QCOMPARE(p_->view->Look(), TFineOptions());
    QCOMPARE(p_->view->Aspect(), quorvane::TAspect::Designed);
    QCOMPARE(Checked(*menu->GridMenu), QStringList{DesignedGrid});
    QCOMPARE(Checked(*menu->DepthMenu), QStringList{"Far to Near (as designed)"});
    QCOMPARE(Checked(*menu->AspectMenu), QStringList{"As Designed"});
    const QString diff = DiffersFromCore(TFineOptions());
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // New is a step too: Undo brings the fine look back.
    c->UndoAction->trigger();
    QCOMPARE(p_->view->Look().GridR, 160);
    QCOMPARE(p_->view->Look().Depth, quorvane::TDepthMode::Pixel);
    QCOMPARE(p_->view->Aspect(), quorvane::TAspect::Round);
    QVERIFY(p_->platform.messages.isEmpty());
  }

  // Opening a scene sets its look, which the menu shows and the drawing has;
  // a look chosen then marks the caption as a changed field does; Save Scene
  // writes the look in force, and a scene of the designed look is format 1.
  void scenesCarryTheLook() {
    QTemporaryDir dir;
    const QString path = dir.filePath("fine.quorvane");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"quorvane-scene": 2, "title": "Fine", "grid": "300,70", "depth": "pixel",
                   "axis": "hidden", "aspect": "round", "beta": "35"})");
    file.close();
    QVERIFY(p_->program->Scenes->OpenScene(path));
    QCOMPARE(p_->repaints, 1);
    TPictureMenu* menu = p_->view->PictureMenu;
    QCOMPARE(Checked(*menu->GridMenu), QStringList{"Other (300 x 70)..."});
    QCOMPARE(Checked(*menu->DepthMenu), QStringList{"Per Pixel"});
    QCOMPARE(Checked(*menu->AxisMenu), QStringList{"Hidden"});
    QCOMPARE(Checked(*menu->AspectMenu), QStringList{"Round"});
    TFineOptions look;
    look.GridR = 300;
    look.GridS = 70;
    look.Depth = quorvane::TDepthMode::Pixel;
    look.Axis = false;
    QCOMPARE(p_->view->Look(), look);
    QString diff = DiffersFromCore(look);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QCOMPARE(p_->view->windowTitle(), QStringLiteral("Fine - Quorvane"));

    ChooseFromContextMenu(p_->view, {"Picture", Axis, "Shown (as designed)"});
    QCOMPARE(p_->view->windowTitle(), QStringLiteral("*Fine - Quorvane"));
    ChooseFromContextMenu(p_->view, {"Picture", Axis, "Hidden"});
    QCOMPARE(p_->view->windowTitle(), QStringLiteral("Fine - Quorvane"));
    ChooseFromContextMenu(p_->view, {"Picture", Grid, "400 x 100"});
    QVERIFY(p_->program->Scenes->SaveScene(dir.filePath("saved.quorvane")));
    const quorvane::TScene saved = ReadScene(dir.filePath("saved.quorvane"));
    look.GridR = 400;
    look.GridS = 100;
    QCOMPARE(saved.Look, look);
    QCOMPARE(saved.Aspect, quorvane::TAspect::Round);

    for (const QStringList& designed : {QStringList{"Picture", Grid, DesignedGrid},
                                        QStringList{"Picture", Depth, "Far to Near (as designed)"},
                                        QStringList{"Picture", Axis, "Shown (as designed)"},
                                        QStringList{"Picture", "Aspect", "As Designed"}})
      ChooseFromContextMenu(p_->view, designed);
    QVERIFY(p_->program->Scenes->SaveScene(dir.filePath("designed.quorvane")));
    QFile written(dir.filePath("designed.quorvane"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().startsWith("{\n  \"quorvane-scene\": 1,\n"));

    // A format 1 scene opened in a fine look brings back the designed one.
    QVERIFY(p_->program->Scenes->OpenScene(path));
    QVERIFY(!quorvane::IsDesignedDrawing(p_->view->Look()));
    QVERIFY(p_->program->Scenes->OpenScene(dir.filePath("designed.quorvane")));
    QCOMPARE(p_->view->PictureLook(), TPictureLook());
    QCOMPARE(Checked(*menu->GridMenu), QStringList{DesignedGrid});
    QCOMPARE(Checked(*menu->AxisMenu), QStringList{"Shown (as designed)"});
    diff = DiffersFromCore(TFineOptions());
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QVERIFY(p_->platform.messages.isEmpty());
  }
};

QTEST_MAIN(TestPictureMenu)
#include "tst_picture_menu.moc"
