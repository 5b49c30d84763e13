// The program's ends, each in a process of its own started like the program:
// Exit ends it at once with code 0, closing the view window ends the event
// loop, closing the control panel leaves the program running. The real
// program binary starts and stays up until it is told to end.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

class TestProgram : public QObject {
  Q_OBJECT

  static QProcessEnvironment Offscreen() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
  }

 private slots:
  void ends_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("output");
    // Exit ends the process before the event loop could end or anything else
    // could run.
    QTest::newRow("Exit") << "exit" << 0 << "";
    QTest::newRow("closing the view window") << "close-view" << 0 << "event loop ended with 0\n";
    QTest::newRow("closing the control panel")
        << "close-panel" << 0 << "running, panel hidden, view shown\nevent loop ended with 0\n";
  }
  void ends() {
    QFETCH(QString, mode);
    QFETCH(int, code);
    QFETCH(QString, output);
    QProcess child;
    child.setProcessEnvironment(Offscreen());
    child.start(QV_GUI_CHILD, {mode});
    QVERIFY(child.waitForStarted());
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), code);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), output);
  }

  // The real program: no arguments of its own; it keeps running with both
  // windows until it is ended from outside.
  void realProgramRuns() {
    QProcess program;
    program.setProcessEnvironment(Offscreen());
    program.start(QV_PROGRAM, {});
    QVERIFY(program.waitForStarted());
    QVERIFY(!program.waitForFinished(1500));
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    QVERIFY(program.waitForFinished(5000));
  }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
