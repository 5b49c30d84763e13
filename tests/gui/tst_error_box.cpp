// The error box and the handler guard: a fault ends the handler where it was
// raised, its message reaches the platform's box, and nothing escapes; the
// desktop platform's box itself.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <functional>
#include <new>
#include <stdexcept>

#include "core/checked.h"
#include "gui/fake_platform.h"
#include "gui/gui_support.h"
#include "gui/platform.h"
#include "gui/run_handler.h"

// Shows the message in the desktop platform's box, hands the box to read
// once it is on the screen, and presses its OK button.
void ShowAndRead(const QString& message, const std::function<void(QMessageBox&)>& read) {
  guitest::ReadModalBox([&] { TDesktopPlatform().ShowErrorBox(message); },
                        [&](QMessageBox& box) {
                          read(box);
                          QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
                        });
}

class TestErrorBox : public QObject {
  Q_OBJECT

 private slots:
  void faultEndsHandler_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("division by zero")
        << int(quorvane::FaultKind::DivisionByZero) << "Floating point division by zero";
    QTest::newRow("overflow") << int(quorvane::FaultKind::Overflow) << "Floating point overflow";
    QTest::newRow("invalid operation")
        << int(quorvane::FaultKind::InvalidOperation) << "Invalid floating point operation";
  }
  void faultEndsHandler() {
    QFETCH(int, kind);
    QFETCH(QString, message);
    guitest::FakePlatform platform;
    int before = 0, after = 0;
    RunHandler(platform, [&] {
      ++before;
      quorvane::RaiseFault(static_cast<quorvane::FaultKind>(kind));
      ++after;
    });
    QCOMPARE(before, 1);
    QCOMPARE(after, 0);
    QCOMPARE(platform.messages, QStringList{message});
  }

  // A fault from checked arithmetic deep in a call, as the core raises it.
  void checkedArithmetic() {
    guitest::FakePlatform platform;
    double result = 0.0;
    RunHandler(platform, [&] { result = quorvane::FDiv(1.0, result); });
    RunHandler(platform, [&] { result = quorvane::FMul(1e300, 1e300); });
    RunHandler(platform, [&] { result = quorvane::RoundToInt32(3e9); });
    QCOMPARE(result, 0.0);
    QCOMPARE(platform.messages,
             (QStringList{"Floating point division by zero", "Floating point overflow",
                          "Invalid floating point operation"}));
  }

  void cleanHandlerShowsNothing() {
    guitest::FakePlatform platform;
    bool ran = false;
    RunHandler(platform, [&] { ran = true; });
    QVERIFY(ran);
    QVERIFY(platform.messages.isEmpty());
  }

  // Other exceptions are stopped at the guard too.
  void otherExceptions() {
    guitest::FakePlatform platform;
    RunHandler(platform, [] { throw std::runtime_error("out of paper"); });
    RunHandler(platform, [] { throw 42; });
    RunHandler(platform, [] { throw std::bad_alloc(); });
    QCOMPARE(platform.messages, (QStringList{"out of paper", "Unexpected error",
                                             "The drawing needs more memory than is available"}));
  }

  // A fault's box goes to the platform its handler was run on, and only
  // there: nothing of the error box is shared by the whole process.
  void boxGoesToItsPlatform() {
    guitest::FakePlatform first, second;
    RunHandler(first, [] { quorvane::RaiseFault(quorvane::FaultKind::Overflow); });
    RunHandler(second, [] { quorvane::RaiseFault(quorvane::FaultKind::DivisionByZero); });
    RunHandler(first, [] {});
    QCOMPARE(first.messages, QStringList{"Floating point overflow"});
    QCOMPARE(second.messages, QStringList{"Floating point division by zero"});
  }

  // The real box: modal, captioned "Quorvane", the message as its text, an
  // error icon and an OK button; it returns once OK is pressed.
  void modalBox() {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool modal = false;
    ShowAndRead(QStringLiteral("Floating point overflow"), [&](QMessageBox& box) {
      caption = box.windowTitle();
      text = QTextDocumentFragment::fromHtml(box.text()).toPlainText();
      icon = box.icon();
      modal = box.isModal();
    });
    QCOMPARE(caption, QStringLiteral("Quorvane"));
    QCOMPARE(text, QStringLiteral("Floating point overflow"));
    QCOMPARE(icon, QMessageBox::Critical);
    QVERIFY(modal);
  }

  // A message of several lines, one a long path: every line shows whole (the
  // path is not broken at its slashes), the OK button has no icon, and the
  // box uses the panel's face.
  void modalBoxKeepsLinesWhole() {
    const QString path = QStringLiteral(
        "/home/someone/Documents/surfaces/2026/a-rather-long-folder-name/"
        "another-level/surface-with-a-long-name.png");
    const QString message =
        "Could not save the picture.\nFile: " + path + "\nReason: No such file or directory";
    int label_height = 0, line_spacing = 0, label_width = 0, longest = 0;
    bool icon = true;
    QString family, shown;
    ShowAndRead(message, [&](QMessageBox& box) {
      auto* label = box.findChild<QLabel*>("qt_msgbox_label");
      const QFontMetrics m(label->font());
      label_height = label->height();
      label_width = label->width();
      line_spacing = m.lineSpacing();
      longest = m.horizontalAdvance("File: " + path);
      shown = QTextDocumentFragment::fromHtml(box.text()).toPlainText();
      icon = !box.button(QMessageBox::Ok)->icon().isNull();
      family = box.button(QMessageBox::Ok)->font().family();
    });
    QVERIFY2(label_width >= longest,
             qPrintable(QStringLiteral("%1 < %2").arg(label_width).arg(longest)));
    QVERIFY2(label_height < 4 * line_spacing, qPrintable(QString::number(label_height)));
    QVERIFY(!icon);
    QCOMPARE(family, QStringLiteral("MS Sans Serif"));
    QCOMPARE(shown, message);
  }

  // A long line of words (a scene's place and reason) is broken at its
  // blanks into a box of ordinary width; its path and every word stay whole.
  void modalBoxWrapsLongLines() {
    const QString message = QStringLiteral(
        "Could not open the scene: /home/someone/Documents/surfaces/broken.quorvane:1:100041: "
        "the control character U+0001 must be written as \\u0001 inside quotes");
    int label_width = 0, label_height = 0, line_spacing = 0, path_width = 0;
    QString shown;
    ShowAndRead(message, [&](QMessageBox& box) {
      auto* label = box.findChild<QLabel*>("qt_msgbox_label");
      const QFontMetrics m(label->font());
      label_width = label->width();
      label_height = label->height();
      line_spacing = m.lineSpacing();
      path_width =
          m.horizontalAdvance("/home/someone/Documents/surfaces/broken.quorvane:1:100041:");
      shown = QTextDocumentFragment::fromHtml(box.text()).toPlainText();
    });
    QVERIFY2(label_width < 3 * path_width / 2, qPrintable(QString::number(label_width)));
    QVERIFY2(label_height >= 2 * line_spacing, qPrintable(QString::number(label_height)));
    QVERIFY(shown.contains("/home/someone/Documents/surfaces/broken.quorvane:1:100041:"));
    QCOMPARE(shown.replace(QLatin1Char('\n'), QLatin1Char(' ')), message);
  }
};

QTEST_MAIN(TestErrorBox)
#include "tst_error_box.moc"
