// The drawing handlers driven through the real controls: a change of a spin
// edit runs one full redraw ending with one repaint, Start runs the build-up
// with its one pause, a fault ends a drawing with the error box and leaves the
// picture as painted, and the next drawing works. Every picture is compared
// with the core's own road run on fresh objects with the same field texts.
#include <QFontInfo>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <charconv>

#include "core/text_encoding.h"
#include "gui/gui_support.h"

using namespace guitest;

namespace {

// The three formulas of a ruled strip through the point beside the eye at
// right angles to the view (angles 30 and 25, distance 40), along the
// direction of the eye: at r near 0 a corner lies within rounding of the
// plane through the eye, and its projection leaves the integer range.
const char* const EyePlaneX = "30.942268795337508+r*0.7848855672213958";
const char* const EyePlaneY = "18.911041307954388+r*0.4531538935183249";
const char* const EyePlaneZ = "16.904730469627978+r*0.4226182617406995";

// The shortest text that reads back as x.
QString Shortest(double x) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
  return QString::fromLatin1(buffer, end - buffer);
}

}  // namespace

class TestDrawing : public QObject {
  Q_OBJECT

  std::unique_ptr<Program> p_;
  // The panel's texts and the picture at each repaint.
  std::vector<quorvane::TPanelTexts> texts_at_repaint_;
  std::vector<quorvane::TPicture> pictures_at_repaint_;

  void Record() {
    texts_at_repaint_.clear();
    pictures_at_repaint_.clear();
    QObject::connect(p_->view, &TViewWindow::Repainted, [this] {
      texts_at_repaint_.push_back(p_->panel->PanelTexts());
      pictures_at_repaint_.push_back(p_->view->View.Picture);
    });
  }
  void ForgetRecorded() {
    texts_at_repaint_.clear();
    pictures_at_repaint_.clear();
    p_->repaints = 0;
  }
  TSpinEdit* Spin(const QString& which) {
    return which == "alfa" ? p_->panel->SpinEditAlfa : p_->panel->SpinEditBeta;
  }
  QLineEdit* Field(const char* name) { return p_->panel->findChild<QLineEdit*>(name); }

 private slots:
  void init() {
    p_ = std::make_unique<Program>();
    QVERIFY(p_->ActivatePanel());
    Record();
  }
  void cleanup() { p_.reset(); }

  void spinChange_data() {
    QTest::addColumn<QString>("spin");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("drawn");
    QTest::newRow("Up key, alfa") << "alfa"
                                  << "30"
                                  << "up key" << QStringList{"35"};
    QTest::newRow("Down key, beta") << "beta"
                                    << "25"
                                    << "down key" << QStringList{"20"};
    QTest::newRow("up button, alfa") << "alfa"
                                     << "30"
                                     << "up button" << QStringList{"35"};
    QTest::newRow("down button, beta") << "beta"
                                       << "25"
                                       << "down button" << QStringList{"20"};
    QTest::newRow("typing 45 into an empty field") << "alfa"
                                                   << ""
                                                   << "type 45" << QStringList{"4", "45"};
    // 120 is drawn as typed; leaving corrects it to 90, drawn as 89.95.
    QTest::newRow("typing 120, then leaving")
        << "beta"
        << ""
        << "type 120, leave" << QStringList{"1", "12", "120", "90"};
    QTest::newRow("Up at 90 draws nothing") << "alfa"
                                            << "90"
                                            << "up key" << QStringList{};
    QTest::newRow("Down to 0, drawn as 0.05") << "beta"
                                              << "5"
                                              << "down key" << QStringList{"0"};
    QTest::newRow("a decimal fraction counts as 0") << "alfa"
                                                    << "2"
                                                    << "type .5" << QStringList{"2.", "2.5"};
  }
  void spinChange() {
    QFETCH(QString, spin);
    QFETCH(QString, start);
    QFETCH(QString, action);
    QFETCH(QStringList, drawn);
    TSpinEdit* s = Spin(spin);
    s->Edit()->setFocus(Qt::MouseFocusReason);
    s->SetText(start);
    s->Edit()->end(false);
    ForgetRecorded();
    if (action == "up key")
      QTest::keyClick(s->Edit(), Qt::Key_Up);
    else if (action == "down key")
      QTest::keyClick(s->Edit(), Qt::Key_Down);
    else if (action == "up button")
      QTest::mouseClick(s->UpButton(), Qt::LeftButton);
    else if (action == "down button")
      QTest::mouseClick(s->DownButton(), Qt::LeftButton);
    else if (action.startsWith("type ")) {
      QTest::keyClicks(s->Edit(), action.mid(5).section(',', 0, 0));
      if (action.endsWith("leave")) QTest::keyClick(s->Edit(), Qt::Key_Tab);
    }
    QVERIFY2(p_->platform.messages.isEmpty(), qPrintable(p_->platform.messages.join(';')));
    // One full redraw, ending in one repaint, per change of the text.
    QCOMPARE(p_->repaints, int(drawn.size()));
    QCOMPARE(int(texts_at_repaint_.size()), int(drawn.size()));
    for (int i = 0; i < drawn.size(); ++i) {
      const quorvane::TPanelTexts& texts = texts_at_repaint_[std::size_t(i)];
      QCOMPARE(QString::fromStdString(spin == "alfa" ? texts.SpinEditAlfa : texts.SpinEditBeta),
               drawn[i]);
      const CoreRun core(texts, CoreRun::Redraw);
      QVERIFY(core.fault.isEmpty());
      QCOMPARE(core.window.repaints, 1);
      const QString diff =
          FirstDifference(core.drawing.Picture(), pictures_at_repaint_[std::size_t(i)]);
      QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
    if (!drawn.isEmpty()) {
      const quorvane::TDrawStats& stats = p_->panel->LastStats();
      QCOMPARE(stats.Repaints, 1);
      QCOMPARE(stats.Frames, 1);
      QCOMPARE(stats.Paintings, 1);
      QVERIFY(stats.Triangles > 0);
    }
  }

  // The redraw with every default but the angle: the numbers of the full
  // redraw, and the screen shows the picture.
  void redrawShowsPicture() {
    QTest::keyClick(p_->panel->SpinEditAlfa->Edit(), Qt::Key_Up);
    QCOMPARE(p_->repaints, 1);
    const quorvane::TDrawStats& stats = p_->panel->LastStats();
    QCOMPARE(stats.Triangles, int64_t{3444});  // 1722 facets, two triangles each
    const CoreRun core(p_->panel->PanelTexts(), CoreRun::Redraw);
    const QImage shown = p_->view->Image->grab().toImage();
    const QString diff = FirstDifference(shown, core.drawing.Picture(), 600);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
  }

  // Start: the build-up frame by frame, one repaint a frame, the pause of
  // 3000 ms once, right after the first frame.
  void startBuildsUp() {
    std::vector<QString> events;
    QObject::connect(p_->view, &TViewWindow::Repainted, [&] { events.push_back("repaint"); });
    p_->platform.OnSleep = [&](int32_t ms) {
      events.push_back(QStringLiteral("pause %1").arg(ms));
    };
    QTest::mouseClick(p_->panel->Start_Button, Qt::LeftButton);
    QVERIFY2(p_->platform.messages.isEmpty(), qPrintable(p_->platform.messages.join(';')));
    const CoreRun core(p_->panel->PanelTexts(), CoreRun::BuildUp);
    QVERIFY(core.fault.isEmpty());
    QCOMPARE(p_->platform.pauses, std::vector<int32_t>{3000});
    QCOMPARE(p_->repaints, core.window.repaints);
    QCOMPARE(p_->repaints, 81);
    QCOMPARE(events.size(), std::size_t(82));
    QCOMPARE(events[0], QStringLiteral("repaint"));
    QCOMPARE(events[1], QStringLiteral("pause 3000"));
    QCOMPARE(p_->panel->LastStats().Strips, 161);
    QString diff = FirstDifference(core.drawing.Picture(), p_->view->View.Picture);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // The first frame (the ribbon and the strip at r = -7) is what was on the
    // screen during the pause.
    diff = FirstDifference(core.window.frames.front(), pictures_at_repaint_.front());
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
  }

  void faults_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("start");
    QTest::addColumn<QString>("message");
    QTest::newRow("EXP(1000), redraw")
        << QStringList{"EditRovZ"} << QStringList{"EXP(1000)"} << false << Overflow;
    QTest::newRow("EXP(1000), build-up")
        << QStringList{"EditRovX"} << QStringList{"exp(1000)*r"} << true << Overflow;
    QTest::newRow("X1 = X2, redraw")
        << QStringList{"EditX2"} << QStringList{"-10"} << false << DivisionByZero;
    QTest::newRow("X1 = X2, build-up")
        << QStringList{"EditX1"} << QStringList{"10"} << true << DivisionByZero;
    QTest::newRow("a corner in the plane of the eye, redraw")
        << QStringList{"EditRovX", "EditRovY", "EditRovZ"}
        << QStringList{EyePlaneX, EyePlaneY, EyePlaneZ} << false << Invalid;
    QTest::newRow("a corner in the plane of the eye, build-up")
        << QStringList{"EditRovX", "EditRovY", "EditRovZ"}
        << QStringList{EyePlaneX, EyePlaneY, EyePlaneZ} << true << Invalid;
    QTest::newRow("2e38 in a range field")
        << QStringList{"EditS1"} << QStringList{"2e38"} << false << Overflow;
  }
  void faults() {
    QFETCH(QStringList, fields);
    QFETCH(QStringList, texts);
    QFETCH(bool, start);
    QFETCH(QString, message);
    TControl_Panel* c = p_->panel;
    // A drawing first, so that there is a picture to keep; the faulting one
    // then runs with the default angles.
    QTest::keyClick(c->SpinEditBeta->Edit(), Qt::Key_Down);
    if (start) QTest::keyClick(c->SpinEditBeta->Edit(), Qt::Key_Up);
    QCOMPARE(p_->repaints, start ? 2 : 1);
    const quorvane::TPicture before = p_->view->View.Picture;
    for (int i = 0; i < fields.size(); ++i) Field(qPrintable(fields[i]))->setText(texts[i]);
    quorvane::TPanelTexts set = c->PanelTexts();
    ForgetRecorded();
    if (start)
      QTest::mouseClick(c->Start_Button, Qt::LeftButton);
    else
      QTest::keyClick(c->SpinEditBeta->Edit(), Qt::Key_Up);
    const quorvane::TPanelTexts typed = c->PanelTexts();
    QCOMPARE(typed.SpinEditBeta, std::string("25"));
    QCOMPARE(p_->platform.messages, QStringList{message});
    // The core's road gives the same fault and leaves the same picture; a
    // fault in the fields leaves the earlier drawing as it was.
    const CoreRun core(typed, start ? CoreRun::BuildUp : CoreRun::Redraw);
    QCOMPARE(core.fault, message);
    const bool read_fault = fields == QStringList{"EditS1"};
    QString diff =
        FirstDifference(read_fault ? before : core.drawing.Picture(), p_->view->View.Picture);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // The faulting frame is not brought to the screen.
    QCOMPARE(p_->repaints, core.window.repaints);
    if (!start) QCOMPARE(p_->repaints, 0);
    // Every field keeps its text; only the spin edit that was stepped changed.
    set.SpinEditBeta = "25";
    const quorvane::TPanelTexts& after = typed;
    for (const TPanelField& field : PanelFields)
      QVERIFY2(after.*field.Text == set.*field.Text, field.Name);
    for (int i = 0; i < fields.size(); ++i)
      QCOMPARE(Field(qPrintable(fields[i]))->text(), texts[i]);
    // With the defaults back, the next drawing works normally.
    const quorvane::TPanelTexts defaults;
    c->EditX1->setText(QString::fromStdString(defaults.EditX1));
    c->EditX2->setText(QString::fromStdString(defaults.EditX2));
    c->EditS1->setText(QString::fromStdString(defaults.EditS1));
    c->EditRovX->setText(QString::fromStdString(defaults.EditRovX));
    c->EditRovY->setText(QString::fromStdString(defaults.EditRovY));
    c->EditRovZ->setText(QString::fromStdString(defaults.EditRovZ));
    ForgetRecorded();
    QTest::keyClick(c->SpinEditAlfa->Edit(), Qt::Key_Up);
    QCOMPARE(p_->platform.messages, QStringList{message});
    QCOMPARE(p_->repaints, 1);
    const CoreRun again(c->PanelTexts(), CoreRun::Redraw);
    diff = FirstDifference(again.drawing.Picture(), p_->view->View.Picture);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
  }

  // A fault's box keeps its caption and its message as its text, and says
  // under it where the fault arose, whether the picture is painted far to
  // near or with a depth per pixel; the formula or the field it arose in gets
  // a red frame with both lines as its tooltip, which the next clean drawing
  // takes away. The box is the desktop platform's own, read on the screen.
  void faultPlace_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<bool>("per_pixel");  // drawn with a depth per pixel (Picture, Depth)
    QTest::newRow("a formula") << QStringList{"EditRovZ"} << QStringList{"EXP(1000)"} << Overflow
                               << "It arose in z(r,s) at r = -7, s = 0."
                               << "EditRovZ" << false;
    QTest::newRow("a field") << QStringList{"EditX1"} << QStringList{"1e39"} << Overflow
                             << "It arose reading x1 \"1e39\"."
                             << "EditX1" << false;
    QTest::newRow("the projection") << QStringList{"EditRovX", "EditRovY", "EditRovZ"}
                                    << QStringList{EyePlaneX, EyePlaneY, EyePlaneZ} << Invalid
                                    << "It arose projecting the surface."
                                    << "" << false;
    QTest::newRow("the world window")
        << QStringList{"EditX2"} << QStringList{"-10"} << DivisionByZero
        << "It arose mapping the world window onto the picture."
        << "" << false;
    QTest::newRow("a formula, per pixel") << QStringList{"EditRovZ"} << QStringList{"EXP(1000)"}
                                          << Overflow << "It arose in z(r,s) at r = -7, s = 0."
                                          << "EditRovZ" << true;
    QTest::newRow("the projection, per pixel") << QStringList{"EditRovX", "EditRovY", "EditRovZ"}
                                               << QStringList{EyePlaneX, EyePlaneY, EyePlaneZ}
                                               << Invalid << "It arose projecting the surface."
                                               << "" << true;
    QTest::newRow("the shading, per pixel")
        << QStringList{"EditRovX", "EditRovY"} << QStringList{"r*exp(230)", "s*exp(230)"}
        << Overflow << "It arose shading the surface."
        << "" << true;
  }
  void faultPlace() {
    QFETCH(QStringList, fields);
    QFETCH(QStringList, texts);
    QFETCH(QString, message);
    QFETCH(QString, place);
    QFETCH(QString, marked);
    QFETCH(bool, per_pixel);
    TControl_Panel* c = p_->panel;
    if (per_pixel) {
      TPictureLook look;
      look.Fine.Depth = quorvane::TDepthMode::Pixel;
      p_->view->SetPictureLook(look);
    }
    for (int i = 0; i < fields.size(); ++i) Field(qPrintable(fields[i]))->setText(texts[i]);
    p_->platform.OnFaultBox = [](const QString& m, const QString& where) {
      TDesktopPlatform().ShowFaultBox(m, where);
    };
    QString caption, text, below;
    bool read = false;
    // Enter in a field redraws with the default angles.
    ReadModalBox([&] { QTest::keyClick(c->EditD, Qt::Key_Return); },
                 [&](QMessageBox& box) {
                   read = true;
                   caption = box.windowTitle();
                   text = QTextDocumentFragment::fromHtml(box.text()).toPlainText();
                   below = QTextDocumentFragment::fromHtml(box.informativeText()).toPlainText();
                   QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
                 });
    QVERIFY(read);
    QCOMPARE(caption, QStringLiteral("Quorvane"));
    QCOMPARE(text, message);
    QCOMPARE(below, place);
    QCOMPARE(p_->platform.messages, QStringList{message});
    QCOMPARE(p_->platform.places, QStringList{place});
    for (QLineEdit* field : c->findChildren<QLineEdit*>()) {
      if (!marked.isEmpty() && field->objectName() == marked) {
        QVERIFY2(field->styleSheet().contains("red"), qPrintable(field->objectName()));
        QCOMPARE(field->toolTip(), message + "\n" + place);
      } else if (!field->parent()->inherits("TSpinEdit")) {
        QVERIFY2(field->styleSheet().isEmpty(), qPrintable(field->objectName()));
        QVERIFY2(field->toolTip().isEmpty(), qPrintable(field->objectName()));
      }
    }
    // The defaults back: the next drawing is clean and the mark goes.
    p_->platform.OnFaultBox = nullptr;
    const quorvane::TPanelTexts defaults;
    for (const QString& name : fields) {
      const TPanelField* field = quorvane::FindPanelField(qPrintable(name));
      Field(qPrintable(name))->setText(QString::fromStdString(defaults.*field->Text));
    }
    QTest::keyClick(c->EditD, Qt::Key_Return);
    QCOMPARE(p_->platform.messages, QStringList{message});
    if (!marked.isEmpty()) {
      QVERIFY(Field(qPrintable(marked))->styleSheet().isEmpty());
      QVERIFY(Field(qPrintable(marked))->toolTip().isEmpty());
    }
  }

  // After each drawing a formula that reported an error at a corner gets a
  // red frame and, as its tooltip, the first message with its r and s; a
  // clean formula shows nothing. The drawing itself is the core's.
  void formulaFeedback_data() {
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<QString>("z");
    QTest::newRow("the defaults") << "sin(r)*(1+s)"
                                  << "cos(r)*(1+s)"
                                  << "0.8*r+2*sin(s)+2";
    QTest::newRow("LN(r) fails where r is not positive") << "LN(r)"
                                                         << "cos(r)*(1+s)"
                                                         << "0.8*r+2*sin(s)+2";
    QTest::newRow("two failing formulas") << "sin(r)*(1+s)"
                                          << "LN(r)"
                                          << "SQRT(s-3)";
    QTest::newRow("a malformed formula") << "sin(r)*(1+s)"
                                         << "cos(r)*(1+s)"
                                         << "2+*";
  }
  void formulaFeedback() {
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(QString, z);
    TControl_Panel* c = p_->panel;
    QLineEdit* fields[] = {c->EditRovX, c->EditRovY, c->EditRovZ};
    // The form's font stays on every formula field before, with and after a
    // red frame: the designed 10 pixels.
    auto fonts_kept = [&](const char* when) {
      for (QLineEdit* field : fields) {
        QVERIFY2(field->font() == c->font(), qPrintable(field->objectName() + " " + when));
        QVERIFY2(QFontInfo(field->font()).pixelSize() == 10,
                 qPrintable(field->objectName() + " " + when));
      }
    };
    fonts_kept("before");
    // A clean drawing first, then one with the row's formulas.
    QTest::keyClick(c->SpinEditAlfa->Edit(), Qt::Key_Up);
    c->EditRovX->setText(x);
    c->EditRovY->setText(y);
    c->EditRovZ->setText(z);
    QTest::keyClick(c->SpinEditAlfa->Edit(), Qt::Key_Down);
    QVERIFY(p_->platform.messages.isEmpty());
    const CoreRun core(c->PanelTexts(), CoreRun::Redraw);
    const QString diff = FirstDifference(core.drawing.Picture(), p_->view->View.Picture);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    fonts_kept("with the frame");
    for (int i = 0; i < 3; ++i) {
      const quorvane::TFormulaReport& report = core.drawing.Reports()[std::size_t(i)];
      QLineEdit* field = fields[i];
      if (!report.Failed()) {
        QVERIFY2(field->toolTip().isEmpty(), qPrintable(field->objectName()));
        QVERIFY(field->styleSheet().isEmpty());
        continue;
      }
      QVERIFY2(field->styleSheet().contains("red"), qPrintable(field->objectName()));
      const QString message =
          QString::fromUtf8(quorvane::Windows1250ToUtf8(report.Message->Czech).c_str());
      QVERIFY(!message.isEmpty());
      QVERIFY2(field->toolTip().startsWith(message), qPrintable(field->toolTip()));
      QVERIFY2(field->toolTip().contains(QStringLiteral("r = %1,").arg(Shortest(report.R))),
               qPrintable(field->toolTip()));
      QVERIFY2(field->toolTip().contains(QStringLiteral("s = %1)").arg(Shortest(report.S))),
               qPrintable(field->toolTip()));
    }
    // LN(r) first fails at the lower limit of r.
    if (x == "LN(r)") QVERIFY(c->EditRovX->toolTip().contains("r = -7,"));
    // The message in Czech, its meaning in English, then where.
    if (x == "LN(r)")
      QCOMPARE(c->EditRovX->toolTip(),
               QString::fromUtf8("Záporný argument logaritmu: negative argument of the logarithm "
                                 "(at r = -7, s = 0)"));
    if (z == "SQRT(s-3)")
      QVERIFY2(c->EditRovZ->toolTip().startsWith(QString::fromUtf8(
                   "Záporný argument odmocniny: negative argument of the square root (at r = ")),
               qPrintable(c->EditRovZ->toolTip()));
    // The defaults back: every mark goes.
    const quorvane::TPanelTexts defaults;
    c->EditRovX->setText(QString::fromStdString(defaults.EditRovX));
    c->EditRovY->setText(QString::fromStdString(defaults.EditRovY));
    c->EditRovZ->setText(QString::fromStdString(defaults.EditRovZ));
    QTest::keyClick(c->SpinEditAlfa->Edit(), Qt::Key_Up);
    for (QLineEdit* field : fields) {
      QVERIFY(field->toolTip().isEmpty());
      QVERIFY(field->styleSheet().isEmpty());
    }
    fonts_kept("after");
    // The marks change nothing of the panel's layout.
    QCOMPARE(c->EditRovX->geometry(), QRect(59, 111, 150, 24));
  }
};

QTEST_MAIN(TestDrawing)
#include "tst_drawing.moc"
