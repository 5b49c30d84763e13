// Malformed texts in every field never crash or hang the program: each
// drawing either finishes or ends with one of the three fault messages,
// exactly as the core's own road does with the same texts, the field keeps
// what was typed, and the program draws normally afterwards.
#include <QPushButton>

#include "gui/gui_support.h"

using namespace guitest;

class TestMalformed : public QObject {
  Q_OBJECT

  std::unique_ptr<Program> p_;

  static QString Repeat(const char* piece, int times) {
    return QString::fromLatin1(piece).repeated(times);
  }

 private slots:
  void init() { p_ = std::make_unique<Program>(); }
  void cleanup() { p_.reset(); }

  void everyField_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("build_up");
    const QString nested = Repeat("(", 1000) + "r" + Repeat(")", 1000);
    const QList<QPair<QString, QString>> texts = {
        {"empty", ""},
        {"blanks", "   "},
        {"letters", "abc"},
        {"comma", "1,5"},
        {"huge exponent", "1e99999"},
        {"negative huge", "-1e400"},
        {"tiny", "1e-400"},
        {"lone sign", "-"},
        {"lone point", "."},
        {"exponent alone", "e5"},
        {"not Latin", QString::fromUtf8("ž٣€")},
        {"10000 open parentheses", Repeat("(", 10000)},
        {"10000 close parentheses", Repeat(")", 10000)},
        {"5000 empty pairs", Repeat("()", 5000)},
        {"nested 1000 deep", nested},
        {"operators only", "*/^+-"},
        {"beyond 32 bits", "99999999999"},
    };
    for (const TPanelField& f : PanelFields)
      for (const auto& [name, text] : texts) {
        const QString field = QString::fromLatin1(f.Name);
        // The build-up too, which evaluates every strip twice and whose
        // frames depend on the limits of r.
        const bool build_up = field == "EditRovX" || field == "EditR2";
        QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(field, name)))
            << field << text << build_up;
      }
  }
  void everyField() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, build_up);
    TControl_Panel* c = p_->panel;
    // A spin edit's own text change is a drawing; the other spin edit
    // triggers the drawing for every other field.
    auto* spin = c->findChild<TSpinEdit*>(field);
    TSpinEdit* trigger = spin == c->SpinEditAlfa ? c->SpinEditBeta : c->SpinEditAlfa;
    const quorvane::TPicture before = p_->view->View.Picture;
    if (spin)
      spin->SetText(text);
    else {
      c->findChild<QLineEdit*>(field)->setText(text);
      QTest::keyClick(trigger->Edit(), Qt::Key_Up);
    }
    const quorvane::TPanelTexts texts = c->PanelTexts();
    const CoreRun core(texts, CoreRun::Redraw);
    QCOMPARE(p_->platform.messages, core.fault.isEmpty() ? QStringList{} : QStringList{core.fault});
    const QString diff =
        FirstDifference(core.Started() ? core.drawing.Picture() : before, p_->view->View.Picture);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    if (build_up) {
      p_->platform.messages.clear();
      QTest::mouseClick(c->Start_Button, Qt::LeftButton);
      QVERIFY(p_->platform.messages.size() <= 1);
      for (const QString& m : p_->platform.messages)
        QVERIFY2(m == Overflow || m == DivisionByZero || m == Invalid, qPrintable(m));
      QVERIFY(p_->platform.pauses.size() <= 1);
    }
    // The field keeps what was typed.
    if (spin)
      QCOMPARE(spin->Text(), text);
    else
      QCOMPARE(c->findChild<QLineEdit*>(field)->text(), text);
    // With the default text back, the next drawing is normal.
    const quorvane::TPanelTexts defaults;
    const std::string quorvane::TPanelTexts::*member = nullptr;
    for (const TPanelField& f : PanelFields)
      if (field == f.Name) member = f.Text;
    QVERIFY(member);
    p_->platform.messages.clear();
    const int repaints = p_->repaints;
    const QString restored = QString::fromStdString(defaults.*member);
    if (spin)
      spin->SetText(restored);
    else
      c->findChild<QLineEdit*>(field)->setText(restored);
    QTest::keyClick(trigger->Edit(), Qt::Key_Down);
    QVERIFY2(p_->platform.messages.isEmpty(), qPrintable(p_->platform.messages.join(';')));
    QVERIFY(p_->repaints > repaints);
    const CoreRun normal(c->PanelTexts(), CoreRun::Redraw);
    QVERIFY(normal.fault.isEmpty());
    const QString normal_diff = FirstDifference(normal.drawing.Picture(), p_->view->View.Picture);
    QVERIFY2(normal_diff.isEmpty(), qPrintable(normal_diff));
  }
};

QTEST_MAIN(TestMalformed)
#include "tst_malformed.moc"
