// The comforts beyond the designed panel, on the real program: the control
// panel found again from the view window, Enter in any field redraws, the
// wheel over a spin edit steps it and over the picture moves the eye, and a
// field takes a paste of any length. Each drawing is compared with the
// core's own road on the same texts; the designed behaviour around them
// (a formula change alone does not redraw) stays.
#include <QAbstractButton>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <QWheelEvent>

#include "core/messages.h"
#include "core/number_text.h"
#include "core/text_encoding.h"
#include "gui/formula_help.h"
#include "gui/gui_support.h"
#include "gui/picture_menu.h"

using namespace guitest;

namespace {

void SendWheel(QWidget* target, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QPointF at(target->width() / 2, target->height() / 2);
  QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                    modifiers, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
}

}  // namespace

class TestComforts : public QObject {
  Q_OBJECT

  std::unique_ptr<Program> p_;

  // The picture on the screen is the core's full redraw of the panel's texts.
  QString DiffersFromRedraw() {
    const CoreRun core(p_->panel->PanelTexts(), CoreRun::Redraw);
    return FirstDifference(core.drawing.Picture(), p_->view->View.Picture);
  }

 private slots:
  void init() { p_ = std::make_unique<Program>(); }
  void cleanup() { p_.reset(); }

  // "Control Panel" in the view window's menu, with its shortcut shown there,
  // brings the panel back whether it was closed (hidden), covered by the view
  // window or minimised: shown, raised, active, with the focus in it.
  void controlPanelFoundAgain_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("shortcut");
    QTest::newRow("closed, by the menu") << "closed" << false;
    QTest::newRow("closed, by Ctrl+P") << "closed" << true;
    QTest::newRow("covered, by the menu") << "covered" << false;
    QTest::newRow("minimised, by Ctrl+P") << "minimised" << true;
  }
  void controlPanelFoundAgain() {
    QFETCH(QString, state);
    QFETCH(bool, shortcut);
    TControl_Panel* panel = p_->panel;
    TViewWindow* view = p_->view;
    QVERIFY(p_->ActivatePanel());
    panel->EditRovY->setFocus(Qt::MouseFocusReason);
    if (state == "closed") QVERIFY(panel->close());
    if (state == "minimised") panel->showMinimized();
    view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(view));
    QCOMPARE(panel->isVisible(), state != "closed");
    QCOMPARE(view->ControlPanelAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    QVERIFY(view->ControlPanelAction->isShortcutVisibleInContextMenu());
    if (shortcut) {
      QTest::keyClick(view, Qt::Key_P, Qt::ControlModifier);
    } else {
      // Through the menu as it opens on the picture.
      QTimer::singleShot(50, [] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
          for (QAction* action : menu->actions())
            if (action->text() == "Control Panel") {
              menu->setActiveAction(action);
              QTest::keyClick(menu, Qt::Key_Return);
              return;
            }
      });
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 100),
                              view->Image->mapToGlobal(QPoint(100, 100)));
      QApplication::sendEvent(view->Image, &event);
    }
    QVERIFY(panel->isVisible());
    QVERIFY(!panel->isMinimized());
    QVERIFY(QTest::qWaitForWindowActive(panel));
    QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(panel));
    // The panel's own focus is where the user left it.
    QVERIFY(panel->EditRovY->hasFocus());
    // Bringing it back draws nothing.
    QCOMPARE(p_->repaints, 0);
  }

  // Enter in any field that takes typing redraws at once, as a change of a
  // viewing angle does; a formula change alone does not.
  void enterRedraws_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    for (const TPanelField& f : PanelFields) {
      if (QString(f.Name) == "EditY2") continue;  // disabled: no typing, no Enter
      const bool spin = QString(f.Name).startsWith("SpinEdit");
      QTest::newRow(f.Name) << f.Name
                            << (spin                                    ? "45"
                                : QString(f.Name).startsWith("EditRov") ? "r*s"
                                                                        : "3");
    }
  }
  void enterRedraws() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QVERIFY(p_->ActivatePanel());
    TControl_Panel* c = p_->panel;
    QLineEdit* edit = c->findChild<QLineEdit*>(field);
    if (auto* spin = c->findChild<TSpinEdit*>(field)) edit = spin->Edit();
    QVERIFY(edit);
    TypeInto(edit, text);
    // Typing into a spin edit redraws per change (4, 45); elsewhere nothing.
    const int typed = p_->repaints;
    QCOMPARE(typed, field.startsWith("SpinEdit") ? 2 : 0);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(p_->repaints, typed + 1);
    QVERIFY2(p_->platform.messages.isEmpty(), qPrintable(p_->platform.messages.join(';')));
    const QString diff = DiffersFromRedraw();
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // The keypad's Enter too.
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(p_->repaints, typed + 2);
    // Enter is not leaving: EditY2 keeps its text, the focus stays.
    QCOMPARE(c->EditY2->text(), QStringLiteral("10"));
    QVERIFY(edit->hasFocus());
  }

  // Enter takes the same road as a viewing angle: a fault there gives the
  // same box and leaves the picture as painted.
  void enterFaultIsTheSame() {
    QVERIFY(p_->ActivatePanel());
    TControl_Panel* c = p_->panel;
    QTest::keyClick(c->SpinEditAlfa->Edit(), Qt::Key_Up);
    QCOMPARE(p_->repaints, 1);
    const quorvane::TPicture before = p_->view->View.Picture;
    c->EditRovX->setText("EXP(1000)");
    c->EditRovX->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(c->EditRovX, Qt::Key_Return);
    QCOMPARE(p_->platform.messages, QStringList{Overflow});
    QCOMPARE(p_->repaints, 1);
    const CoreRun core(c->PanelTexts(), CoreRun::Redraw);
    QCOMPARE(core.fault, Overflow);
    QVERIFY(FirstDifference(core.drawing.Picture(), p_->view->View.Picture).isEmpty());
    QVERIFY(!FirstDifference(before, p_->view->View.Picture).isEmpty());
  }

  // The wheel over a spin edit of the panel steps it by its increment, each
  // step a redraw; at an end of the range nothing changes, nothing is drawn.
  void wheelOverSpinEdit_data() {
    QTest::addColumn<QString>("spin");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("redraws");
    QTest::newRow("alfa, a notch away") << "alfa" << 120 << "35" << 1;
    QTest::newRow("beta, a notch toward") << "beta" << -120 << "20" << 1;
    QTest::newRow("alfa, three notches at once") << "alfa" << 360 << "45" << 3;
    QTest::newRow("beta, past the bottom") << "beta" << -720 << "0" << 5;
    QTest::newRow("half a notch: nothing yet") << "alfa" << 60 << "30" << 0;
  }
  void wheelOverSpinEdit() {
    QFETCH(QString, spin);
    QFETCH(int, delta);
    QFETCH(QString, text);
    QFETCH(int, redraws);
    TSpinEdit* s = spin == "alfa" ? p_->panel->SpinEditAlfa : p_->panel->SpinEditBeta;
    SendWheel(s->Edit(), delta);
    QCOMPARE(s->Text(), text);
    QCOMPARE(p_->repaints, redraws);
    if (redraws) {
      const QString diff = DiffersFromRedraw();
      QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
  }

  // Ctrl+wheel over the picture moves the eye: away from the user divides
  // Center Dist by 1.25 a notch (nearer), toward multiplies; the field gets
  // the shortest text of the new value, which reads back to exactly it, and
  // the surface is redrawn from there.
  void wheelOverPicture_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("distance");
    QTest::addColumn<int>("redraws");
    QTest::newRow("nearer") << "40" << QList<int>{120} << "32" << 32.0 << 1;
    QTest::newRow("farther") << "40" << QList<int>{-120} << "50" << 50.0 << 1;
    QTest::newRow("two notches, one event")
        << "40" << QList<int>{240} << "25.6" << 40 / 1.25 / 1.25 << 1;
    QTest::newRow("a notch at a time")
        << "40" << QList<int>{120, 120} << "25.6" << 40 / 1.25 / 1.25 << 2;
    QTest::newRow("there and back") << "40" << QList<int>{120, -120} << "40" << 40.0 << 2;
    QTest::newRow("half notches") << "40" << QList<int>{60, 60} << "32" << 32.0 << 1;
    QTest::newRow("a decimal") << "0.1" << QList<int>{-120} << "0.125" << 0.1 * 1.25 << 1;
    QTest::newRow("a third") << "10" << QList<int>{120, 120, 120} << "5.12"
                             << 10 / 1.25 / 1.25 / 1.25 << 3;
    QTest::newRow("a malformed text counts as its number")
        << "40abc" << QList<int>{120} << "32" << 32.0 << 1;
    QTest::newRow("an exponent") << "1e5" << QList<int>{-120} << "125000" << 125000.0 << 1;
    QTest::newRow("large values keep an exponent")
        << "1e20" << QList<int>{-120} << "1.25e+20" << 1.25e20 << 1;
    QTest::newRow("a product that needs 17 digits")
        << "0.7" << QList<int>{120} << "0.5599999999999999" << 0.7 / 1.25 << 1;
  }
  void wheelOverPicture() {
    QFETCH(QString, start);
    QFETCH(QList<int>, deltas);
    QFETCH(QString, text);
    QFETCH(double, distance);
    QFETCH(int, redraws);
    TControl_Panel* c = p_->panel;
    c->EditD->setText(start);
    for (int delta : deltas) SendWheel(p_->view->Image, delta, Qt::ControlModifier);
    QCOMPARE(c->EditD->text(), text);
    QCOMPARE(quorvane::TextToReal(c->EditD->text().toStdString()), distance);
    QCOMPARE(p_->repaints, redraws);
    QVERIFY2(p_->platform.messages.isEmpty(), qPrintable(p_->platform.messages.join(';')));
    QCOMPARE(p_->view->View.CenterDist, distance);
    const QString diff = DiffersFromRedraw();
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
  }

  // Where the factor would leave the Double range, or the text is beyond it,
  // the field keeps its text; the redraw shows what that text gives, as Enter
  // would.
  void wheelOverPictureAtTheEdge_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("1.5e308 farther") << "1.5e308" << QStringList{Overflow};
    QTest::newRow("1e400 cannot be read") << "1e400" << QStringList{Overflow};
  }
  void wheelOverPictureAtTheEdge() {
    QFETCH(QString, start);
    QFETCH(QStringList, boxes);
    p_->panel->EditD->setText(start);
    SendWheel(p_->view->Image, -120, Qt::ControlModifier);
    QCOMPARE(p_->panel->EditD->text(), start);
    const CoreRun core(p_->panel->PanelTexts(), CoreRun::Redraw);
    QCOMPARE(p_->platform.messages, boxes);
    QCOMPARE(core.fault, boxes.value(0));
  }

  // The wheel alone over the picture zooms: the world window scaled about
  // its centre by 1.25 a notch (smaller away from the user, so the surface
  // grows), every edge the shortest text of its new value, then drawn; +
  // and - over the picture do the same a notch a key.
  void wheelZoomsTheWorldWindow_data() {
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("edges");
    const QStringList defaults{"-10", "10", "-14", "10"};
    QTest::newRow("a notch nearer")
        << defaults << 120 << 0
        << QStringList{"-8", "8", "-11.600000000000001", "7.600000000000001"};
    QTest::newRow("a notch away") << defaults << -120 << 0
                                  << QStringList{"-12.5", "12.5", "-17", "13"};
    QTest::newRow("the + key") << defaults << 0 << int(Qt::Key_Plus)
                               << QStringList{"-8", "8", "-11.600000000000001",
                                              "7.600000000000001"};
    QTest::newRow("the - key") << defaults << 0 << int(Qt::Key_Minus)
                               << QStringList{"-12.5", "12.5", "-17", "13"};
    QTest::newRow("off centre") << QStringList{"0", "5", "1", "3"} << 120 << 0
                                << QStringList{"0.5", "4.5", "1.2", "2.8"};
    QTest::newRow("an unreadable edge leaves all four")
        << QStringList{"-10", "10", "-14", "1e400"} << 120 << 0
        << QStringList{"-10", "10", "-14", "1e400"};
  }
  void wheelZoomsTheWorldWindow() {
    QFETCH(QStringList, start);
    QFETCH(int, delta);
    QFETCH(int, key);
    QFETCH(QStringList, edges);
    TControl_Panel* c = p_->panel;
    QLineEdit* fields[] = {c->EditX1, c->EditX2, c->EditY1, c->EditY2};
    for (int i = 0; i < 4; ++i) fields[i]->setText(start[i]);
    const QString distance = c->EditD->text();
    if (key)
      QTest::keyClick(p_->view->Image, Qt::Key(key));
    else
      SendWheel(p_->view->Image, delta);
    for (int i = 0; i < 4; ++i) QCOMPARE(fields[i]->text(), edges[i]);
    QCOMPARE(c->EditD->text(), distance);
    QCOMPARE(p_->repaints, start[3] == "1e400" ? 0 : 1);
    if (start[3] != "1e400") {
      const QString diff = DiffersFromRedraw();
      QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
  }

  // The arrow keys over the picture turn it a step of 5 degrees within the
  // designed range, each step drawn; Home brings back the open scene's view
  // (here the defaults').
  void keysTurnAndHomeComesBack() {
    TControl_Panel* c = p_->panel;
    QTest::keyClick(p_->view->Image, Qt::Key_Left);
    QTest::keyClick(p_->view->Image, Qt::Key_Down);
    QTest::keyClick(p_->view->Image, Qt::Key_Down);
    QCOMPARE(c->SpinEditAlfa->Text(), QStringLiteral("25"));
    QCOMPARE(c->SpinEditBeta->Text(), QStringLiteral("35"));
    QCOMPARE(p_->repaints, 3);
    for (int i = 0; i < 30; ++i) QTest::keyClick(p_->view->Image, Qt::Key_Right);
    QCOMPARE(c->SpinEditAlfa->Text(), QStringLiteral("90"));
    SendWheel(p_->view->Image, 120);
    QTest::keyClick(p_->view->Image, Qt::Key_Home);
    const quorvane::TPanelTexts defaults;
    QCOMPARE(c->SpinEditAlfa->Text().toStdString(), defaults.SpinEditAlfa);
    QCOMPARE(c->SpinEditBeta->Text().toStdString(), defaults.SpinEditBeta);
    QCOMPARE(c->EditX1->text().toStdString(), defaults.EditX1);
    QCOMPARE(c->EditY2->text().toStdString(), defaults.EditY2);
    const QString diff = DiffersFromRedraw();
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
  }

  // A held arrow key's repeats that come faster than the redraws (all of
  // them waiting) are drawn once, at the angle they reach; a press that is
  // no repeat is drawn at once, with the steps of the repeats taken in so far.
  void heldKeyDrawsTheLatestAngle() {
    TControl_Panel* c = p_->panel;
    const auto post_repeats = [&](Qt::Key key, int times) {
      for (int i = 0; i < times; ++i)
        QCoreApplication::postEvent(
            p_->view->Image, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(), true));
    };
    post_repeats(Qt::Key_Right, 5);
    post_repeats(Qt::Key_Up, 2);
    // One pass takes the waiting events in, the next what they posted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(c->SpinEditAlfa->Text(), QStringLiteral("55"));
    QCOMPARE(c->SpinEditBeta->Text(), QStringLiteral("15"));
    QCOMPARE(p_->repaints, 1);
    QString diff = DiffersFromRedraw();
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    post_repeats(Qt::Key_Left, 3);
    QTest::keyClick(p_->view->Image, Qt::Key_Left);
    QCOMPARE(c->SpinEditAlfa->Text(), QStringLiteral("50"));
    QCOMPARE(p_->repaints, 2);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(c->SpinEditAlfa->Text(), QStringLiteral("35"));
    QCOMPARE(p_->repaints, 3);
    diff = DiffersFromRedraw();
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
  }

  // The busy cursor shows while a drawing runs (a redraw's repaint, the
  // build-up's pause) and is gone after it, a fault's box included.
  void busyCursorWhileDrawing() {
    QList<bool> busy;
    auto look = [&] {
      busy << (QApplication::overrideCursor() &&
               QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    };
    connect(p_->view, &TViewWindow::Repainted, this, look);
    p_->platform.OnSleep = [&](int32_t) { look(); };
    p_->panel->Plocha();
    p_->panel->Sroubuj();
    QVERIFY(busy.size() > 2);
    QVERIFY(!busy.contains(false));
    QVERIFY(!QApplication::overrideCursor());
    p_->panel->EditRovX->setText("exp(1000)");
    p_->panel->Plocha();
    QCOMPARE(p_->platform.messages, QStringList{Overflow});
    QVERIFY(!QApplication::overrideCursor());
  }

  // A spin edit that reads "abc" after a drawing keeps its text (until it is
  // left, as designed), and its tooltip says the angle drawn; a number again
  // clears it.
  void spinEditThatIsNoNumber() {
    TSpinEdit* alfa = p_->panel->SpinEditAlfa;
    alfa->Edit()->setFocus();
    alfa->Edit()->selectAll();
    QTest::keyClicks(alfa->Edit(), "abc");
    QCOMPARE(alfa->Text(), QStringLiteral("abc"));
    QVERIFY(p_->repaints > 0);
    QCOMPARE(alfa->Edit()->toolTip(),
             QStringLiteral("\"abc\" is not a number: the angle drawn is 0"));
    QVERIFY(p_->panel->SpinEditBeta->Edit()->toolTip().isEmpty());
    alfa->Edit()->selectAll();
    QTest::keyClicks(alfa->Edit(), "45");
    QCOMPARE(alfa->Text(), QStringLiteral("45"));
    QVERIFY(alfa->Edit()->toolTip().isEmpty());
  }

  // Undo after two drawings draws the first one's texts again, Redo the
  // second's; each drawing is one step (Undo's own redraw adds none); New
  // draws the defaults. Ctrl+Z, Ctrl+Shift+Z and Ctrl+N over the picture.
  void undoRedoAndNew() {
    TControl_Panel* c = p_->panel;
    QTest::keyClick(c->SpinEditAlfa->Edit(), Qt::Key_Up);
    c->EditRovZ->setText("sin(r)");
    QTest::keyClick(c->EditRovZ, Qt::Key_Return);
    QCOMPARE(p_->repaints, 2);
    QVERIFY(c->UndoAction->isEnabled());
    p_->view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p_->view));
    QTest::keyClick(p_->view->Image, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(c->EditRovZ->text(), QStringLiteral("0.8*r+2*sin(s)+2"));
    QCOMPARE(c->SpinEditAlfa->Text(), QStringLiteral("35"));
    QCOMPARE(p_->repaints, 3);
    QString diff = DiffersFromRedraw();
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // The first drawing has nothing before it to go back to.
    QVERIFY(!c->UndoAction->isEnabled());
    QTest::keyClick(p_->view->Image, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(c->EditRovZ->text(), QStringLiteral("sin(r)"));
    QCOMPARE(p_->repaints, 4);
    QVERIFY(!c->RedoAction->isEnabled());
    QTest::keyClick(p_->view->Image, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(c->EditRovZ->text(), QStringLiteral("0.8*r+2*sin(s)+2"));
    QCOMPARE(c->SpinEditAlfa->Text(), QStringLiteral("30"));
    diff = DiffersFromRedraw();
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QVERIFY(c->UndoAction->isEnabled());
  }

  // A click on an example's name in the reference puts its formulas and
  // limits into the panel and draws them.
  void referenceExampleDraws() {
    p_->view->FormulaHelpAction->trigger();
    auto* help = p_->view->findChild<TFormulaHelp*>();
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    const TFormulaExample& e = FormulaExamples()[1];
    QTextBrowser* text = help->Text;
    const QTextCursor found = text->document()->find(QString::fromLatin1(e.Name));
    QVERIFY(!found.isNull());
    text->setTextCursor(found);
    text->ensureCursorVisible();
    QTextCursor inside(text->document());
    inside.setPosition(found.selectionStart() + 1);
    const QRect place = text->cursorRect(inside);
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, place.center());
    TControl_Panel* c = p_->panel;
    QCOMPARE(c->EditRovX->text(), QString::fromLatin1(e.X));
    QCOMPARE(c->EditRovY->text(), QString::fromLatin1(e.Y));
    QCOMPARE(c->EditRovZ->text(), QString::fromLatin1(e.Z));
    QCOMPARE(c->EditR2->text(), QString::fromLatin1(e.R2));
    QCOMPARE(c->EditS2->text(), QString::fromLatin1(e.S2));
    QCOMPARE(p_->repaints, 1);
    const QString diff = DiffersFromRedraw();
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
  }

  // "Formula Language..." (F1) opens the reference beside the windows, not
  // modal, scrollable, once however often it is asked for; it names every
  // function, the constant and the letters that are 0, and every message
  // with its meaning.
  void formulaHelp() {
    TViewWindow* view = p_->view;
    QCOMPARE(view->FormulaHelpAction->shortcut(), QKeySequence(Qt::Key_F1));
    view->FormulaHelpAction->trigger();
    view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(view));
    QTest::keyClick(view, Qt::Key_F1);
    const QList<TFormulaHelp*> helps = view->findChildren<TFormulaHelp*>();
    QCOMPARE(helps.size(), 1);
    TFormulaHelp* help = helps[0];
    QVERIFY(help->isVisible());
    QVERIFY(!help->isModal());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(help->Text->verticalScrollBar()->maximum() > 0);
    const QString text = help->Text->toPlainText();
    for (const char* word : {"SIN", "COS", "TAN", "ARCTAN", "ARCSIN", "ARCCOS", "EXP", "LN", "SQRT",
                             "ABS", "F!(5)", "PI", "X Y Z T J C N", "2^3^2", "sin r", "1E5"})
      QVERIFY2(text.contains(QString::fromLatin1(word)), word);
    for (const quorvane::TMessageMeaning& m : quorvane::MessageMeanings()) {
      QVERIFY2(text.contains(QString::fromUtf8(quorvane::Windows1250ToUtf8(m.Czech).c_str())),
               m.English);
      QVERIFY2(text.contains(QString::fromLatin1(m.English)), m.English);
    }
    QCOMPARE(FormulaExamples().size(), std::size_t(5));
    for (const TFormulaExample& e : FormulaExamples()) {
      QVERIFY2(text.contains(e.Z), e.Name);
      QVERIFY2(text.contains(e.Look), e.Name);
    }
  }

  // Each example's look names entries of the view window's Picture submenu
  // as they read: a submenu, then the entries to choose in it.
  void formulaExampleLooksAreMenuEntries() {
    for (const TFormulaExample& e : FormulaExamples()) {
      const QStringList parts = QString::fromLatin1(e.Look).split(QStringLiteral(": "));
      QCOMPARE(parts.size(), 2);
      QMenu* submenu = nullptr;
      for (QAction* action : p_->view->PictureMenu->actions())
        if (action->menu() != nullptr && action->text() == parts[0]) submenu = action->menu();
      QVERIFY2(submenu != nullptr, e.Look);
      for (const QString& entry : parts[1].split(QStringLiteral(", "))) {
        bool found = false;
        for (QAction* action : submenu->actions()) found = found || action->text() == entry;
        QVERIFY2(found, qPrintable(QString::fromLatin1(e.Look) + ": " + entry));
      }
    }
  }

  // Every example of the reference draws a whole surface with the panel's
  // other defaults: no fault, no formula message, and the picture is more
  // than the background.
  void formulaExamplesDraw() {
    for (const TFormulaExample& e : FormulaExamples()) {
      const CoreRun core(WithExample(e), CoreRun::Redraw);
      QVERIFY2(core.fault.isEmpty(), e.Name);
      for (const quorvane::TFormulaReport& report : core.drawing.Reports())
        QVERIFY2(!report.Failed(), e.Name);
      // The picture's edges stay background: the surface fits the window.
      const quorvane::TRgb background{255, 255, 230};
      for (int32_t x = 0; x < 500; x += 7) {
        QVERIFY2(core.drawing.Picture().Pixel(x, 0) == background, e.Name);
        QVERIFY2(core.drawing.Picture().Pixel(x, 599) == background, e.Name);
      }
      QVERIFY2(!(core.drawing.Picture().Pixel(250, 300) == background), e.Name);
    }
  }

  // "About Quorvane" names the program, its version and licence, in a box
  // whose buttons carry no icons and use the panel's face.
  void about() {
    QString text, family;
    bool icons = true;
    ReadModalBox([this] { p_->view->AboutAction->trigger(); },
                 [&](QMessageBox& box) {
                   text = box.text();
                   icons = false;
                   for (QAbstractButton* b : box.buttons()) icons = icons || !b->icon().isNull();
                   family = box.buttons().value(0)->font().family();
                   box.accept();
                 });
    QVERIFY2(text.contains(QStringLiteral("Quorvane " QUORVANE_VERSION)), qPrintable(text));
    QVERIFY(text.contains("MIT"));
    QVERIFY(!icons);
    QCOMPARE(family, p_->panel->font().family());
  }

  // A paste of 200,000 characters lands whole in a formula field and the
  // drawing uses all of it: the cut that Qt's default length limit would
  // make (32,767) draws something else. The limits of r and s are one value
  // each, so the drawing evaluates the long formula at a few corners only.
  void pasteOfAnyLength() {
    QVERIFY(p_->ActivatePanel());
    TControl_Panel* c = p_->panel;
    c->EditR2->setText("-7");
    c->EditS1->setText("1");
    c->EditS2->setText("1");
    // 0+0+...+0+, then a formula that matters.
    QString formula;
    const QString tail = QStringLiteral("9*sin(r)*(1+s)");
    while (formula.size() + 2 <= 200000 - tail.size()) formula += QStringLiteral("0+");
    formula += QString(200000 - tail.size() - formula.size(), QLatin1Char('0'));
    formula += tail;
    QCOMPARE(formula.size(), 200000);
    QGuiApplication::clipboard()->setText(formula);
    c->EditRovX->setFocus(Qt::MouseFocusReason);
    c->EditRovX->selectAll();
    QTest::keyClick(c->EditRovX, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(c->EditRovX->text().size(), 200000);
    QCOMPARE(c->EditRovX->text(), formula);
    QTest::keyClick(c->EditRovX, Qt::Key_Return);
    QCOMPARE(p_->repaints, 1);
    quorvane::TPanelTexts texts = c->PanelTexts();
    QCOMPARE(texts.EditRovX.size(), std::size_t(200000));
    const CoreRun whole(texts, CoreRun::Redraw);
    QVERIFY(whole.fault.isEmpty());
    QVERIFY(FirstDifference(whole.drawing.Picture(), p_->view->View.Picture).isEmpty());
    texts.EditRovX.resize(32767);
    const CoreRun cut(texts, CoreRun::Redraw);
    QVERIFY(!FirstDifference(cut.drawing.Picture(), p_->view->View.Picture).isEmpty());
  }
};

QTEST_MAIN(TestComforts)
#include "tst_comforts.moc"
