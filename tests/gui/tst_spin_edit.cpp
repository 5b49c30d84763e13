// The spin edit on its own: free typing, stepping within the range, the
// correction on leaving, and exactly one OnChange per change of the text.
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "gui/spin_edit.h"

// Drives one TSpinEdit with synthesized key, mouse, focus and wheel events and checks what its
// text, its value and its change signal do. init() builds a new host window before each test
// function and each data row, and cleanup() destroys it. A lambda connected to OnChange appends
// the current text to changes_, so that list shows both how often the signal fired and what the
// text was each time. Tests that read the list first clear it, mostly through Start(), then act
// and compare. Each slot ending in _data fills the table that the slot of the same name fetches
// its row from.
class TestSpinEdit : public QObject {
  Q_OBJECT

 private:
  // Parent and so owner of the two widgets below; all three pointers are good only between init()
  // and cleanup().
  QWidget* host_ = nullptr;
  TSpinEdit* spin_ = nullptr;
  // A second place for the focus to go, so that leaving the spin edit can be tested.
  QLineEdit* other_ = nullptr;
  // Outlives a single row, because init() does not empty it: a test that reads it must clear it
  // first.
  QStringList changes_;

  // Starts the spin edit as the control panel has it: 0 to 90 by 5.
  void Start(const QString& text) {
    spin_->SetText(text);
    // Cleared after SetText, so a change reported for the start text is not counted among those of
    // the test.
    changes_.clear();
    spin_->Edit()->setFocus(Qt::TabFocusReason);
    // A failure here returns from Start() only; the calling test runs on but is still reported as
    // failed.
    QVERIFY(spin_->Edit()->hasFocus());
  }

 private slots:
  void init() {
    host_ = new QWidget;
    auto* layout = new QVBoxLayout(host_);
    spin_ = new TSpinEdit(host_);
    // The tables below rest on this range and step: 88 + 5 = 93 lies above it and 3 - 5 = -2
    // below, so those rows expect 90 and 0.
    spin_->MinValue = 0;
    spin_->MaxValue = 90;
    spin_->Increment = 5;
    spin_->resize(39, 26);
    // Created after spin_, so it comes next in the tab order, which leaving() relies on.
    other_ = new QLineEdit(host_);
    layout->addWidget(spin_);
    layout->addWidget(other_);
    connect(spin_, &TSpinEdit::OnChange, this, [this] { changes_ << spin_->Text(); });
    host_->show();
    host_->activateWindow();
    // Keyboard focus needs an active window; without this wait the focus check in Start() could
    // fail.
    QVERIFY(QTest::qWaitForWindowActive(host_));
  }
  void cleanup() {
    // Takes spin_ and other_ with it as children, and the OnChange connection ends with its
    // sender.
    delete host_;
    host_ = nullptr;
  }

  void typing_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("changes");
    // Value() as read right after the last key, before a step or leaving can correct it: 120 is
    // still 120 and -5 still -5.
    QTest::addColumn<int>("value");
    // Each key that changes the text fires once, with the text as it is then.
    QTest::newRow("45 into an empty field") << ""
                                            << "45" << QStringList{"4", "45"} << 45;
    QTest::newRow("120 counts as 120 while typed") << ""
                                                   << "120" << QStringList{"1", "12", "120"} << 120;
    QTest::newRow("appended to 3") << "3"
                                   << "0" << QStringList{"30"} << 30;
    QTest::newRow("a decimal fraction counts as 0") << ""
                                                    << "2.5" << QStringList{"2", "2.", "2.5"} << 0;
    QTest::newRow("a lone sign counts as 0") << ""
                                             << "-" << QStringList{"-"} << 0;
    QTest::newRow("a negative number is kept while typed") << ""
                                                           << "-5" << QStringList{"-", "-5"} << -5;
    QTest::newRow("letters count as 0") << ""
                                        << "ab" << QStringList{"a", "ab"} << 0;
  }
  void typing() {
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QStringList, changes);
    QFETCH(int, value);
    Start(start);
    // Focus gained by Tab selects a line edit's whole text, and a key would then replace it. This
    // drops the selection and puts the cursor last, so 0 typed after 3 gives 30.
    spin_->Edit()->end(false);
    QTest::keyClicks(spin_->Edit(), typed);
    QCOMPARE(changes_, changes);
    QCOMPARE(spin_->Value(), value);
  }

  void backspaceToEmpty() {
    Start("5");
    spin_->Edit()->end(false);
    QTest::keyClick(spin_->Edit(), Qt::Key_Backspace);
    // The emptied text is itself a change, so the list holds one empty string and is not empty.
    QCOMPARE(changes_, QStringList{""});
    QCOMPARE(spin_->Value(), 0);
  }

  void steps_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("changes");
    QTest::newRow("Up key") << "30"
                            << "up key"
                            << "35" << 1;
    QTest::newRow("Down key") << "30"
                              << "down key"
                              << "25" << 1;
    QTest::newRow("up button") << "30"
                               << "up button"
                               << "35" << 1;
    QTest::newRow("down button") << "25"
                                 << "down button"
                                 << "20" << 1;
    QTest::newRow("up to the top") << "88"
                                   << "up key"
                                   << "90" << 1;
    QTest::newRow("down to the bottom") << "3"
                                        << "down button"
                                        << "0" << 1;
    // At an end the text stays the same, so nothing fires.
    QTest::newRow("up at 90") << "90"
                              << "up key"
                              << "90" << 0;
    QTest::newRow("up button at 90") << "90"
                                     << "up button"
                                     << "90" << 0;
    QTest::newRow("down at 0") << "0"
                               << "down key"
                               << "0" << 0;
    QTest::newRow("typed 120, up") << "120"
                                   << "up key"
                                   << "90" << 1;
    // 120 - 5 = 115 is still above the range, so a step down ends at 90 just as a step up does.
    QTest::newRow("typed 120, down") << "120"
                                     << "down key"
                                     << "90" << 1;
    QTest::newRow("typed -7, up") << "-7"
                                  << "up key"
                                  << "0" << 1;
    QTest::newRow("empty counts as 0") << ""
                                       << "up key"
                                       << "5" << 1;
    QTest::newRow("letters count as 0") << "abc"
                                        << "up button"
                                        << "5" << 1;
    // The value is 0 before and after, but the text goes from 2.5 to 0, and it is the text that
    // decides whether a change is reported.
    QTest::newRow("2.5 counts as 0, down") << "2.5"
                                           << "down key"
                                           << "0" << 1;
    QTest::newRow("blanks around a number") << " 40 "
                                            << "up key"
                                            << "45" << 1;
    // Not taken as a very large number, which would end at 90: it counts as 0, and 0 + 5 = 5.
    QTest::newRow("beyond 32 bits counts as 0") << "99999999999"
                                                << "up key"
                                                << "5" << 1;
  }
  void steps() {
    QFETCH(QString, start);
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(int, changes);
    Start(start);
    // The final else takes whatever the first three tests do not match; among the rows that is
    // "down button" alone.
    if (how == "up key")
      QTest::keyClick(spin_->Edit(), Qt::Key_Up);
    else if (how == "down key")
      QTest::keyClick(spin_->Edit(), Qt::Key_Down);
    else if (how == "up button")
      QTest::mouseClick(spin_->UpButton(), Qt::LeftButton);
    else
      QTest::mouseClick(spin_->DownButton(), Qt::LeftButton);
    QCOMPARE(spin_->Text(), text);
    QCOMPARE(changes_.size(), changes);
    // last() must not be called on an empty list, so rows without a change stop at the count.
    if (changes) QCOMPARE(changes_.last(), text);
  }

  void leaving_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("changes");
    QTest::newRow("120 becomes 90") << "120"
                                    << "90" << QStringList{"90"};
    QTest::newRow("95 becomes 90") << "95"
                                   << "90" << QStringList{"90"};
    QTest::newRow("-5 becomes 0") << "-5"
                                  << "0" << QStringList{"0"};
    QTest::newRow("in range stays") << "45"
                                    << "45" << QStringList{};
    // Leaving rewrites a text only if its value is out of range, so the blank survives; a step, in
    // contrast, turns " 40 " into a plain 45.
    QTest::newRow("blanks in range stay") << " 45"
                                          << " 45" << QStringList{};
    // Value 0 is in range: such texts stay as typed.
    QTest::newRow("empty stays") << ""
                                 << "" << QStringList{};
    QTest::newRow("letters stay") << "abc"
                                  << "abc" << QStringList{};
    QTest::newRow("2.5 stays") << "2.5"
                               << "2.5" << QStringList{};
  }
  void leaving() {
    QFETCH(QString, start);
    QFETCH(QString, text);
    QFETCH(QStringList, changes);
    Start(start);
    QTest::keyClick(spin_->Edit(), Qt::Key_Tab);
    // Proves that the focus did move; otherwise the rows whose text stays would pass without any
    // leaving.
    QVERIFY(other_->hasFocus());
    QCOMPARE(spin_->Text(), text);
    QCOMPARE(changes_, changes);
  }

  // Another window taking the focus is not leaving the field.
  void otherWindowIsNotLeaving() {
    // Out of range on purpose: a correction would show as 90.
    Start("120");
    QWidget other_window;
    other_window.show();
    other_window.activateWindow();
    // The spin edit loses the focus as the other window becomes active, so the checks must wait
    // for that.
    QVERIFY(QTest::qWaitForWindowActive(&other_window));
    QCOMPARE(spin_->Text(), QStringLiteral("120"));
    QVERIFY(changes_.isEmpty());
  }

  // A press on a button gives the field the focus, as the field's own
  // buttons do; the buttons themselves never take it.
  void buttonFocusesField() {
    // Puts the focus elsewhere first, so that only the click can bring it to the field.
    other_->setFocus(Qt::TabFocusReason);
    QVERIFY(other_->hasFocus());
    spin_->SetText("120");
    changes_.clear();
    QTest::mouseClick(spin_->UpButton(), Qt::LeftButton);
    QVERIFY(spin_->Edit()->hasFocus());
    QCOMPARE(spin_->Text(), QStringLiteral("90"));
    // Taking the focus and stepping from 120 to 90 report one change between them, not two.
    QCOMPARE(changes_, QStringList{"90"});
    QCOMPARE(spin_->UpButton()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(spin_->DownButton()->focusPolicy(), Qt::NoFocus);
  }

  // The wheel steps as the buttons do, one increment a notch, each step a
  // change of its own; fractions of a notch add up; a disabled field ignores
  // it. The events go to the part under the pointer, as a mouse sends them.
  void wheel_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("part");
    // Vertical angle of each wheel event in turn; 120 is one notch, and a positive delta steps up.
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<QStringList>("changes");
    QTest::newRow("a notch away, over the field")
        << "30"
        << "field" << QList<int>{120} << QStringList{"35"};
    QTest::newRow("a notch toward, over the field")
        << "30"
        << "field" << QList<int>{-120} << QStringList{"25"};
    QTest::newRow("two notches in one event: two changes")
        << "30"
        << "field" << QList<int>{240} << QStringList{"35", "40"};
    QTest::newRow("over the up button") << "30"
                                        << "up" << QList<int>{120} << QStringList{"35"};
    QTest::newRow("over the down button: the wheel decides")
        << "30"
        << "down" << QList<int>{120} << QStringList{"35"};
    // 60 + 30 + 30 = 120 makes the one step to 35; the last 60 is only half of the next notch.
    QTest::newRow("half notches add up")
        << "30"
        << "field" << QList<int>{60, 30, 30, 60} << QStringList{"35"};
    // The running sum goes 90, 0, 90, 0 and never reaches 120. Adding up distances without their
    // sign would give steps here.
    QTest::newRow("back and forth within a notch: nothing")
        << "30"
        << "field" << QList<int>{90, -90, 90, -90} << QStringList{};
    QTest::newRow("at the top nothing changes") << "90"
                                                << "field" << QList<int>{120} << QStringList{};
    QTest::newRow("a typed 120 comes into range")
        << "120"
        << "field" << QList<int>{-120} << QStringList{"90"};
    // Three notches: the first takes 5 to 0, and the other two leave the text at 0 and so report
    // nothing.
    QTest::newRow("to the bottom and past it") << "5"
                                               << "field" << QList<int>{-360} << QStringList{"0"};
  }
  void wheel() {
    QFETCH(QString, start);
    QFETCH(QString, part);
    QFETCH(QList<int>, deltas);
    QFETCH(QStringList, changes);
    Start(start);
    QWidget* target = part == "field" ? static_cast<QWidget*>(spin_->Edit())
                      : part == "up"  ? static_cast<QWidget*>(spin_->UpButton())
                                      : static_cast<QWidget*>(spin_->DownButton());
    for (int delta : deltas) {
      const QPointF at(target->width() / 2, target->height() / 2);
      QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(target, &event);
      // Expected also where no step results, as on half a notch or at 90; an ignored wheel event
      // would be passed on to the parent.
      QVERIFY(event.isAccepted());
    }
    QCOMPARE(changes_, changes);
  }

  void wheelOnDisabledField() {
    Start("30");
    // Disabled only after Start(), which needs a field that can take the focus.
    spin_->setEnabled(false);
    QWheelEvent event(QPointF(5, 5), spin_->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(spin_, &event);
    QCOMPARE(spin_->Text(), QStringLiteral("30"));
    QVERIFY(changes_.isEmpty());
  }

  void setValueClamps_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("inside") << 45 << "45";
    QTest::newRow("above") << 1000 << "90";
    QTest::newRow("below") << -3 << "0";
    // Nothing can be subtracted from this value without overflowing int, so it tries the clamp at
    // the very end of the type.
    QTest::newRow("lowest int") << int(INT32_MIN) << "0";
  }
  void setValueClamps() {
    QFETCH(int, value);
    QFETCH(QString, text);
    // No Start() here: setting the value from code needs no focus, and the changes are not
    // checked.
    spin_->SetValue(value);
    QCOMPARE(spin_->Text(), text);
    QCOMPARE(spin_->Value(), text.toInt());
  }
};

QTEST_MAIN(TestSpinEdit)
#include "tst_spin_edit.moc"
