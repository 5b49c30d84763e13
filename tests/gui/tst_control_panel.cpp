// The program after start-up: the two windows, every control of the panel
// with its place, text, font and default, the tab order, SetY2 on leaving an
// edge of the world window, ReadSettings from the fields, Exit, and which
// window's closing ends the program.
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <limits>

#include "core/number_text.h"
#include "gui/fonts.h"
#include "gui/gui_support.h"
#include "gui/program_identity.h"

using namespace guitest;

class TestControlPanel : public QObject {
  Q_OBJECT

  std::unique_ptr<Program> p_;

 private slots:
  void init() { p_ = std::make_unique<Program>(); }
  void cleanup() { p_.reset(); }

  void windowsAfterStartUp() {
    TControl_Panel* panel = p_->panel;
    TViewWindow* view = p_->view;
    QVERIFY(view);
    QCOMPARE(view->windowTitle(), QStringLiteral("Quorvane"));
    QCOMPARE(panel->windowTitle(), QStringLiteral("Control Panel"));
    QVERIFY(view->isVisible());
    QVERIFY(panel->isVisible());
    QCOMPARE(view->size(), QSize(500, 500));
    QCOMPARE(view->pos(), QPoint(400, 40));
    QCOMPARE(panel->pos(), QPoint(1, 88));
    // Both places are the frames' (where the platform reports frames), the
    // client areas inside them.
    QCOMPARE(view->frameGeometry().topLeft(), QPoint(400, 40));
    QCOMPARE(panel->frameGeometry().topLeft(), QPoint(1, 88));
    QVERIFY(view->frameGeometry().contains(view->geometry()));
    QVERIFY(panel->frameGeometry().contains(panel->geometry()));
    // The designed outer size less a frame like the view window's.
    QCOMPARE(panel->size(), QSize(459, 271));
    // The view window completed its creation first: it is the main form.
    QCOMPARE(p_->program->Application.MainForm(), static_cast<QWidget*>(view));
    // The picture is 500 x 600 at the top left of a panel of the same size,
    // which reaches 100 rows below the client area.
    QCOMPARE(view->View.Picture.Width(), 500);
    QCOMPARE(view->View.Picture.Height(), 600);
    QCOMPARE(view->View.ImageWidth, 500);
    QCOMPARE(view->View.ImageHeight, 600);
    QCOMPARE(view->Panel->geometry(), QRect(0, 0, 500, 600));
    QCOMPARE(static_cast<QWidget*>(view->Image)->geometry(), QRect(0, 0, 500, 600));
    QVERIFY(view->Image->isVisible());
    QVERIFY(!view->MemoryImage->isVisible());
    QCOMPARE(view->palette().color(QPalette::Window), QColor(Qt::white));
    // Nothing is drawn at start-up.
    QCOMPARE(p_->repaints, 0);
    QCOMPARE(view->View.Picture.Pixel(250, 300), (quorvane::TRgb{255, 255, 255}));
  }

  // The desktop matches the running program to its entry: the desktop file
  // name, the application name X11 gives as the windows' class (the entry's
  // StartupWMClass), and the program's icon on both windows, the built-in
  // picture where the icon theme lacks the installed one.
  void desktopIdentity() {
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.quorvane.Quorvane"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("quorvane"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(QUORVANE_VERSION));
    const QImage builtin(QStringLiteral(":/quorvane/256x256/apps/org.quorvane.Quorvane.png"));
    QCOMPARE(builtin.size(), QSize(256, 256));
    // The background is transparent, the surface in the middle is not.
    QVERIFY(builtin.hasAlphaChannel());
    QCOMPARE(builtin.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(builtin.pixelColor(128, 128).alpha(), 255);
    // Each size is drawn at that size, not scaled from another.
    const QImage small(QStringLiteral(":/quorvane/16x16/apps/org.quorvane.Quorvane.png"));
    QCOMPARE(small.size(), QSize(16, 16));
    for (QWidget* window : {static_cast<QWidget*>(p_->view), static_cast<QWidget*>(p_->panel)}) {
      const QIcon icon = window->windowIcon();
      QVERIFY(!icon.isNull());
      for (const QImage& size : {builtin, small}) {
        const QImage::Format f = QImage::Format_ARGB32_Premultiplied;
        QCOMPARE(icon.pixmap(size.size()).toImage().convertToFormat(f), size.convertToFormat(f));
      }
    }
    // The entry's StartupWMClass names the same class.
    QFile entry(QStringLiteral(QV_SOURCE_DIR "/data/org.quorvane.Quorvane.desktop"));
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QVERIFY(QString::fromUtf8(entry.readAll()).split('\n').contains("StartupWMClass=quorvane"));
  }

  // With the icon installed in the theme, the windows take it by its name.
  void iconFromTheme() {
    QTemporaryDir themes;
    const QString apps = themes.filePath("quorvane-test/256x256/apps");
    QVERIFY(QDir().mkpath(apps));
    QFile index(themes.filePath("quorvane-test/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write(
        "[Icon Theme]\nName=Quorvane test\nDirectories=256x256/apps\n\n"
        "[256x256/apps]\nSize=256\nContext=Applications\nType=Threshold\n");
    index.close();
    QImage red(256, 256, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(apps + "/org.quorvane.Quorvane.png"));
    const QStringList paths = QIcon::themeSearchPaths();
    const QString name = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName("quorvane-test");
    // The icon looks itself up when drawn: read it while the theme is in place.
    const QIcon icon = ProgramIcon();
    const QString found = icon.name();
    const QColor colour = icon.pixmap(QSize(256, 256)).toImage().pixelColor(128, 128);
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(name);
    QCOMPARE(found, QStringLiteral("org.quorvane.Quorvane"));
    QCOMPARE(colour, QColor(Qt::red));
  }

  void controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("font");
    QTest::addColumn<bool>("enabled");
    struct Row {
      const char* name;
      int left, top, width, height;
      const char* text;
      int font;
    };
    const Row rows[] = {
        {"Start_Button", 252, 7, 39, 20, "Start", 10},
        {"StaticText10", 61, 7, 76, 20, "Perspective", 15},
        {"StaticText14", 279, 33, 39, 20, "Scale", 15},
        {"StaticText15", 233, 59, 20, 20, "x =", 15},
        {"StaticText16", 233, 85, 21, 20, "y =", 15},
        {"EditX1", 253, 59, 39, 24, "-10", 10},
        {"EditX2", 298, 59, 40, 24, "10", 10},
        {"EditY1", 253, 85, 39, 24, "-12", 10},
        {"EditY2", 298, 85, 40, 24, "10", 10},
        {"Exit_Button", 297, 7, 40, 20, "Exit", 10},
        {"StaticText1", 233, 111, 111, 20, "Parameters Limits", 15},
        {"EditR1", 253, 137, 39, 24, "-7", 10},
        {"EditR2", 298, 137, 40, 24, "7", 10},
        {"EditS1", 253, 163, 39, 24, "0", 10},
        {"EditS2", 298, 163, 40, 24, "6.28", 10},
        {"StaticText2", 233, 137, 15, 20, "r=", 15},
        {"StaticText3", 233, 163, 18, 20, "s=", 15},
        {"StaticText4", 13, 111, 39, 20, "x(r,s)=", 15},
        {"EditRovX", 59, 111, 150, 24, "sin(r)*(1+s)", 10},
        {"EditRovY", 59, 137, 150, 24, "cos(r)*(1+s)", 10},
        {"EditRovZ", 59, 163, 150, 24, "0.8*r+2*sin(s)+2", 10},
        {"StaticText5", 13, 137, 40, 20, "y(r,s)=", 15},
        {"StaticText6", 13, 163, 39, 20, "z(r,s)=", 15},
        {"StaticText7", 13, 33, 93, 20, "Horizont. angle", 15},
        {"StaticText8", 13, 59, 86, 20, "Vertical angle", 15},
        {"StaticText9", 13, 85, 69, 20, "Center Dist", 15},
        {"EditD", 124, 85, 39, 24, "40", 10},
        {"StaticText13", 168, 8, 32, 20, "Light", 15},
        {"EditAlfaLight", 170, 33, 41, 24, "60", 10},
        {"EditBetaLight", 170, 59, 41, 24, "30", 10},
        {"SpinEditAlfa", 124, 33, 39, 26, "30", 10},
        {"SpinEditBeta", 124, 59, 39, 26, "25", 10},
    };
    for (const Row& r : rows)
      QTest::newRow(r.name) << r.name << QRect(r.left, r.top, r.width, r.height) << r.text << r.font
                            << (QString(r.name) != "EditY2");
  }
  void controls() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, font);
    QFETCH(bool, enabled);
    auto* control = p_->panel->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), static_cast<QWidget*>(p_->panel));
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(control->isEnabled(), enabled);
    if (qobject_cast<QLabel*>(control)) {
      // The labels share one face and size, chosen by measurement
      // (labelsShowWholeText), never above the designed size.
      QCOMPARE(control->font(), p_->panel->StaticText10->font());
      QVERIFY(control->font().pixelSize() <= font);
    } else {
      QCOMPARE(control->font().pixelSize(), font);
      QCOMPARE(control->font().family(), QStringLiteral("MS Sans Serif"));
    }
    QString shown;
    if (auto* b = qobject_cast<QPushButton*>(control))
      shown = b->text();
    else if (auto* l = qobject_cast<QLabel*>(control))
      shown = l->text();
    else if (auto* e = qobject_cast<QLineEdit*>(control))
      shown = e->text();
    else if (auto* s = qobject_cast<TSpinEdit*>(control)) {
      shown = s->Text();
      QCOMPARE(s->MinValue, 0);
      QCOMPARE(s->MaxValue, 90);
      QCOMPARE(s->Increment, 5);
    }
    QCOMPARE(shown, text);
    if (auto* e = qobject_cast<QLineEdit*>(control)) {
      QVERIFY(!e->isReadOnly());
      // No length limit (Qt's default would cut a paste at 32767).
      QCOMPARE(e->maxLength(), std::numeric_limits<int>::max());
    }
  }

  // Every label shows its whole text inside its designed box, measured with
  // the metrics of the font it has: the ink and the advance end a pixel short
  // of the box's right edge, a line fits its height, and the label asks for
  // no more room than it has. All labels have one face, a real installed one
  // of the set-up's faces, at the largest size at which all fit.
  void labelsShowWholeText() {
    const QList<QLabel*> labels = p_->panel->findChildren<QLabel*>();
    QCOMPARE(labels.size(), 14);
    const QFont font = labels[0]->font();
    QVERIFY2(QFontInfo(font).family() == font.family(), qPrintable(QFontInfo(font).family()));
    QVERIFY(std::find(LabelFaces().begin(), LabelFaces().end(), font.family()) !=
            LabelFaces().end());
    auto clipped = [&](const QFont& f) {
      const QFontMetrics m(f);
      QStringList out;
      for (const QLabel* l : labels) {
        const QRect box = l->contentsRect();
        const QRect ink = m.boundingRect(l->text());
        if (ink.left() < 0 || ink.right() >= box.width() - 1 ||
            m.horizontalAdvance(l->text()) > box.width() - 1 || m.height() > box.height())
          out << l->text();
      }
      return out;
    };
    for (const QLabel* l : labels) {
      QCOMPARE(l->font(), font);
      QVERIFY2(l->sizeHint().width() <= l->width() && l->sizeHint().height() <= l->height(),
               qPrintable(l->text()));
    }
    QVERIFY2(clipped(font).isEmpty(), qPrintable(clipped(font).join(", ")));
    // "x =" and "y =" end short of the fields beside them.
    const QFontMetrics m(font);
    for (const QLabel* l : {p_->panel->StaticText15, p_->panel->StaticText16})
      QVERIFY(l->x() + m.boundingRect(l->text()).right() < p_->panel->EditX1->x() - 1);
    // No installed face of the set-up's fits every label at a larger size,
    // up to the designed 15.
    for (const char* face : LabelFaces()) {
      if (!QFontDatabase::hasFamily(face)) continue;
      for (int size = font.pixelSize() + 1; size <= 15; ++size) {
        QFont larger(face);
        larger.setPixelSize(size);
        QVERIFY2(!clipped(larger).isEmpty(),
                 qPrintable(QStringLiteral("%1 at %2").arg(face).arg(size)));
      }
    }
  }

  void membersAreTheControls() {
    TControl_Panel* c = p_->panel;
    const QWidget* members[] = {c->Start_Button,  c->EditX1,       c->EditY2,      c->Exit_Button,
                                c->StaticText1,   c->StaticText16, c->EditRovZ,    c->EditD,
                                c->EditBetaLight, c->SpinEditAlfa, c->SpinEditBeta};
    const char* names[] = {"Start_Button",  "EditX1",       "EditY2",      "Exit_Button",
                           "StaticText1",   "StaticText16", "EditRovZ",    "EditD",
                           "EditBetaLight", "SpinEditAlfa", "SpinEditBeta"};
    for (std::size_t i = 0; i < std::size(names); ++i)
      QCOMPARE(members[i]->objectName(), QString(names[i]));
    QCOMPARE(c->font().pixelSize(), 10);
  }

  // Tab through the panel with real key presses; EditY2 is disabled and so
  // skipped, the static texts take no focus, and the order wraps round.
  void tabOrder() {
    QVERIFY(p_->ActivatePanel());
    TControl_Panel* c = p_->panel;
    c->Start_Button->setFocus(Qt::TabFocusReason);
    const QStringList expected{
        "EditX1",        "EditX2",        "EditY1",       "Exit_Button",  "EditR1",      "EditR2",
        "EditS1",        "EditS2",        "EditRovX",     "EditRovY",     "EditRovZ",    "EditD",
        "EditAlfaLight", "EditBetaLight", "SpinEditAlfa", "SpinEditBeta", "Start_Button"};
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* focus = QApplication::focusWidget();
      QVERIFY(focus);
      // A spin edit's focus is in its field.
      if (auto* spin = qobject_cast<TSpinEdit*>(focus->parentWidget())) focus = spin;
      visited << focus->objectName();
    }
    QCOMPARE(visited, expected);
  }

  void setY2_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QString>("x1");
    QTest::addColumn<QString>("x2");
    QTest::addColumn<QString>("y1");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("y2text");
    QTest::addColumn<double>("y2");
    QTest::addColumn<QString>("fault");
    QTest::newRow("defaults, 500 x 500") << QSize(500, 500) << "-10"
                                         << "10"
                                         << "-12"
                                         << "EditX1"
                                         << "8.00" << 8.0 << "";
    QTest::newRow("800 x 100, half rounds up") << QSize(800, 100) << "0"
                                               << "1"
                                               << "0"
                                               << "EditX1"
                                               << "0.13" << 0.125 << "";
    QTest::newRow("leaving EditX2") << QSize(500, 500) << "-10"
                                    << "30"
                                    << "-12"
                                    << "EditX2"
                                    << "28.00" << 28.0 << "";
    QTest::newRow("leaving EditY1, negative") << QSize(500, 250) << "0"
                                              << "2"
                                              << "-5"
                                              << "EditY1"
                                              << "-4.00" << -4.0 << "";
    // Not held to 40 bits here: 6.28 - 0 over a square gives 6.28.
    QTest::newRow("not rounded to 40 bits") << QSize(500, 500) << "0"
                                            << "6.28"
                                            << "0"
                                            << "EditX1"
                                            << "6.28" << 6.28 << "";
    QTest::newRow("overflow keeps EditY2") << QSize(500, 500) << "-1e308"
                                           << "1e308"
                                           << "0"
                                           << "EditX1"
                                           << "10" << 0.0 << Overflow;
    QTest::newRow("malformed texts count as numbers") << QSize(500, 500) << "abc"
                                                      << "1,5"
                                                      << " 2 "
                                                      << "EditY1"
                                                      << "3.00" << 3.0 << "";
  }
  void setY2() {
    QFETCH(QSize, client);
    QFETCH(QString, x1);
    QFETCH(QString, x2);
    QFETCH(QString, y1);
    QFETCH(QString, left);
    QFETCH(QString, y2text);
    QFETCH(double, y2);
    QFETCH(QString, fault);
    QVERIFY(p_->ActivatePanel());
    TControl_Panel* c = p_->panel;
    p_->view->resize(client);
    QCOMPARE(p_->view->size(), client);
    c->EditX1->setText(x1);
    c->EditX2->setText(x2);
    c->EditY1->setText(y1);
    auto* field = c->findChild<QLineEdit*>(left);
    field->setFocus(Qt::MouseFocusReason);
    QVERIFY(field->hasFocus());
    QVERIFY(p_->platform.messages.isEmpty());
    QTest::keyClick(field, Qt::Key_Tab);
    QVERIFY(!field->hasFocus());
    QCOMPARE(c->EditY2->text(), y2text);
    if (fault.isEmpty()) {
      QVERIFY2(p_->platform.messages.isEmpty(), qPrintable(p_->platform.messages.join(';')));
      QCOMPARE(p_->view->View.Y2, y2);
      QCOMPARE(p_->view->View.X1, quorvane::TextToReal(x1.toStdString()));
    } else {
      QCOMPARE(p_->platform.messages, QStringList{fault});
    }
    // The next drawing takes Y2 back from the text, to two decimals.
  }

  // SetY2 runs on leaving the field whether or not its text changed, and not
  // when another window takes the focus.
  void setY2OnlyOnLeaving() {
    QVERIFY(p_->ActivatePanel());
    TControl_Panel* c = p_->panel;
    c->EditX1->setFocus(Qt::MouseFocusReason);
    p_->view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p_->view));
    QCOMPARE(c->EditY2->text(), QStringLiteral("10"));
    QVERIFY(p_->ActivatePanel());
    QVERIFY(c->EditX1->hasFocus());
    QTest::mouseClick(c->EditR1, Qt::LeftButton);
    QVERIFY(c->EditR1->hasFocus());
    QCOMPARE(c->EditY2->text(), QStringLiteral("8.00"));
    // Leaving a field that is not an edge of the world window does nothing.
    c->EditY2->setText("10");
    QTest::keyClick(c->EditR1, Qt::Key_Tab);
    QCOMPARE(c->EditY2->text(), QStringLiteral("10"));
  }

  // The values ReadSettings takes from the default fields.
  void readSettingsDefaults() {
    const quorvane::TPanelTexts texts = p_->panel->PanelTexts();
    quorvane::TDraw3D v;
    quorvane::TSurfaceFormulas formulas;
    quorvane::TViewAngles angles;
    quorvane::ReadSettings(texts, v, formulas, angles);
    QCOMPARE(v.X1, -10.0);
    QCOMPARE(v.X2, 10.0);
    QCOMPARE(v.Y1, -12.0);
    QCOMPARE(v.Y2, 10.0);
    QCOMPARE(v.R1, -7.0);
    QCOMPARE(v.R2, 7.0);
    QCOMPARE(v.S1, 0.0);
    QCOMPARE(v.S2, 6.279999999998836);
    QCOMPARE(v.AlfaLight, 60.0);
    QCOMPARE(v.BetaLight, 30.0);
    QCOMPARE(v.CenterDist, 40.0);
    QCOMPARE(angles.Alfa, 30.0);
    QCOMPARE(angles.Beta, 25.0);
    QCOMPARE(formulas.Text(0), std::string("sin(r)*(1+s)"));
    QCOMPARE(formulas.Text(1), std::string("cos(r)*(1+s)"));
    QCOMPARE(formulas.Text(2), std::string("0.8*r+2*sin(s)+2"));
  }

  // Field texts reach the core as Windows-1250 bytes.
  void textsAreWindows1250() {
    p_->panel->EditRovX->setText(QString::fromUtf8("sin(r)*ž"));
    const quorvane::TPanelTexts texts = p_->panel->PanelTexts();
    QCOMPARE(texts.EditRovX, std::string("sin(r)*\x9e"));
  }

  // The range fields are held to 40 bits on the way in, and a value at
  // 2^127 or beyond is the overflow, ending the drawing at that field: the
  // fields before it keep their new values, it and the later ones their old.
  void rangeOverflow_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("EditR1 2e38") << "EditR1"
                                 << "2e38";
    QTest::newRow("EditS2 2e38") << "EditS2"
                                 << "2e38";
    QTest::newRow("EditX1 -2e38") << "EditX1"
                                  << "-2e38";
    QTest::newRow("EditD beyond the Double range") << "EditD"
                                                   << "1e400";
  }
  void rangeOverflow() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    TControl_Panel* c = p_->panel;
    QTest::keyClick(c->SpinEditAlfa->Edit(), Qt::Key_Up);  // a drawing with the defaults
    QCOMPARE(p_->repaints, 1);
    const quorvane::TPicture before = p_->view->View.Picture;
    const quorvane::TDraw3D old = p_->view->View;
    // Every field gets a new value; one of them overflows.
    const char* order[] = {"EditX1", "EditX2", "EditY1",        "EditY2",        "EditR1", "EditR2",
                           "EditS1", "EditS2", "EditAlfaLight", "EditBetaLight", "EditD"};
    const char* fresh[] = {"-9", "9", "-11", "11", "-6", "6", "1", "5", "61", "31", "41"};
    for (std::size_t i = 0; i < std::size(order); ++i)
      c->findChild<QLineEdit*>(order[i])->setText(order[i] == field ? text : fresh[i]);
    QTest::keyClick(c->SpinEditAlfa->Edit(), Qt::Key_Up);
    QCOMPARE(p_->platform.messages, QStringList{Overflow});
    QCOMPARE(p_->repaints, 1);
    QVERIFY(FirstDifference(before, p_->view->View.Picture).isEmpty());
    const quorvane::TDraw3D& v = p_->view->View;
    const double now[] = {v.X1, v.X2, v.Y1,        v.Y2,        v.R1,        v.R2,
                          v.S1, v.S2, v.AlfaLight, v.BetaLight, v.CenterDist};
    const double was[] = {old.X1, old.X2, old.Y1,        old.Y2,        old.R1,        old.R2,
                          old.S1, old.S2, old.AlfaLight, old.BetaLight, old.CenterDist};
    // ReadSettings' order: the eight range fields, then the light and EditD.
    bool past = false;
    for (std::size_t i = 0; i < std::size(order); ++i) {
      past = past || order[i] == field;
      const double expected =
          past ? was[i] : quorvane::RoundTo40Bits(quorvane::TextToReal(fresh[i]));
      QVERIFY2(now[i] == expected, order[i]);
    }
    QCOMPARE(c->findChild<QLineEdit*>(field)->text(), text);
  }

  // Exit hides the view window, then ends the process at once with code 0.
  void exitHidesThenEnds() {
    TControl_Panel* c = p_->panel;
    QList<int> codes;
    bool view_visible_at_end = true;
    p_->platform.OnTerminate = [&](int code) {
      codes << code;
      view_visible_at_end = p_->view->isVisible();
    };
    QTest::mouseClick(c->Exit_Button, Qt::LeftButton);
    QCOMPARE(codes, QList<int>{0});
    QVERIFY(!view_visible_at_end);
  }

  // Closing the control panel only hides it; closing the view window, the
  // main form, ends the event loop.
  void closingWindows_data() {
    QTest::addColumn<bool>("panel_first");
    QTest::newRow("the panel, then the view window") << true;
    QTest::newRow("the view window") << false;
  }
  void closingWindows() {
    QFETCH(bool, panel_first);
    bool panel_hidden = false, view_shown = false;
    if (panel_first)
      QTimer::singleShot(0, [&] {
        p_->panel->close();
        panel_hidden = !p_->panel->isVisible();
        view_shown = p_->view->isVisible();
      });
    // If closing the panel had ended the loop, this would never run.
    int ran_after = 0;
    QTimer::singleShot(100, [&] {
      ++ran_after;
      p_->view->close();
    });
    // A guard that ends the loop with another code if nothing else does.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
    const int code = p_->program->Run();
    QCOMPARE(code, 0);
    QCOMPARE(ran_after, 1);
    if (panel_first) {
      QVERIFY(panel_hidden);
      QVERIFY(view_shown);
    }
  }
};

QTEST_MAIN(TestControlPanel)
#include "tst_control_panel.moc"
