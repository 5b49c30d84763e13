// With QT_SCALE_FACTOR=2 (set for this test by the build): the control panel
// keeps its layout in scaled pixels and the picture is shown with every
// pixel as a crisp 2 x 2 block, no smoothing.
#include "gui/gui_support.h"

using namespace guitest;

class TestHiDpi : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("2")); }

  void pictureInCrispBlocks() {
    Program p;
    QTest::keyClick(p.panel->SpinEditAlfa->Edit(), Qt::Key_Up);
    QCOMPARE(p.repaints, 1);
    QCOMPARE(p.view->devicePixelRatio(), 2.0);
    const QImage shown = p.view->Image->grab().toImage().convertToFormat(QImage::Format_RGB888);
    QCOMPARE(shown.size(), QSize(1000, 1200));
    const quorvane::TPicture& picture = p.view->View.Picture;
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) {
        const quorvane::TRgb c = picture.Pixel(x, y);
        const QColor expected(c.red, c.green, c.blue);
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx)
            if (shown.pixelColor(2 * x + dx, 2 * y + dy) != expected)
              QFAIL(qPrintable(QStringLiteral("pixel (%1, %2), device (%3, %4)")
                                   .arg(x)
                                   .arg(y)
                                   .arg(2 * x + dx)
                                   .arg(2 * y + dy)));
      }
  }

  // The layout is unchanged in scaled pixels; the panel's pixels double.
  void panelScales() {
    Program p;
    QCOMPARE(p.panel->size(), QSize(459, 271));
    QCOMPARE(p.panel->EditRovX->geometry(), QRect(59, 111, 150, 24));
    QCOMPARE(p.panel->grab().size(), QSize(918, 542));
    QCOMPARE(p.view->size(), QSize(500, 500));
  }
};

QTEST_MAIN(TestHiDpi)
#include "tst_hidpi.moc"
