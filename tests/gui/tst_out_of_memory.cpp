// A fine drawing that runs out of memory in the window: the error box says
// so, the window shows the cleared picture rather than the part painted
// before memory ran out, a file saved then holds no triangles of it, and
// the next drawing is the core's own. This file replaces operator new (so
// that the large allocations from the n-th on can be made to fail), and is
// therefore an executable of its own.
#include <algorithm>
#include <atomic>
#include <cstddef>

#include "gui/gui_support.h"
#include "support/failing_new.h"

namespace {

// Allocations of this size and more are the drawing's buffers (Qt's own are
// smaller, or not from operator new); those made so far, and the first of
// them to fail (negative: none fails).
constexpr std::size_t kLarge = std::size_t{32} << 10;
std::atomic<long long> made_large{0};
std::atomic<long long> failing_from{-1};

}  // namespace

bool AllocationFails(std::size_t size) {
  if (size < kLarge) return false;
  const long long made = made_large.fetch_add(1, std::memory_order_relaxed);
  const long long from = failing_from.load(std::memory_order_relaxed);
  return from >= 0 && made >= from;
}

using namespace guitest;

namespace {

bool AllOf(const quorvane::TPicture& p, quorvane::TRgb colour) {
  for (int32_t y = 0; y < p.Height(); ++y)
    for (int32_t x = 0; x < p.Width(); ++x)
      if (!(p.Pixel(x, y) == colour)) return false;
  return true;
}

}  // namespace

class TestOutOfMemory : public QObject {
  Q_OBJECT

 private slots:
  // Large allocations of a fine drawing, about sixteen spread over those it
  // makes on this machine's processors, are each the first to fail: with
  // several, most come while the painting has filled part of the picture
  // (the workers' room for their triangles).
  void clearedPictureAndNoTriangles() {
    TPictureLook look;
    look.Fine.GridR = 200;
    look.Fine.GridS = 100;
    look.Fine.Depth = quorvane::TDepthMode::Pixel;
    look.Fine.Shading = quorvane::TShading::Smooth;
    const quorvane::TRgb background{12, 34, 56};
    look.Fine.Background = background;
    const long long made = [&] {
      Program p;
      p.view->SetPictureLook(look);
      const long long before = made_large;
      QTest::keyClick(p.panel->SpinEditBeta->Edit(), Qt::Key_Up);
      return made_large - before;
    }();
    const long long step = std::max(1LL, made / 16);
    int failures = 0;
    for (long long from = 0;; from += step) {
      Program p;
      QVERIFY(p.ActivatePanel());
      p.view->SetPictureLook(look);
      const int repaints = p.repaints;
      failing_from = made_large + from;
      QTest::keyClick(p.panel->SpinEditBeta->Edit(), Qt::Key_Up);
      failing_from = -1;
      if (p.platform.messages.isEmpty()) break;
      ++failures;
      const QString at = QStringLiteral("large allocations from %1 on fail").arg(from);
      QVERIFY2(
          p.platform.messages == QStringList{"The drawing needs more memory than is available"},
          qPrintable(at + ": " + p.platform.messages.join(';')));
      QVERIFY2(AllOf(p.view->View.Picture, background), qPrintable(at));
      // Brought to the screen: the widget shows the cleared picture.
      QVERIFY2(p.repaints > repaints, qPrintable(at));
      const QString shown = FirstDifference(p.view->Image->grab().toImage(), p.view->View.Picture,
                                            p.view->View.Picture.Height());
      QVERIFY2(shown.isEmpty(), qPrintable(at + ": " + shown));
      const quorvane::TTrianglePicture triangles = p.view->PaintedTriangles();
      QVERIFY2(triangles.Triangles.empty(), qPrintable(at));
      QVERIFY2(triangles.Background == background, qPrintable(at));
      // The next drawing works, as the core's own.
      QTest::keyClick(p.panel->SpinEditBeta->Edit(), Qt::Key_Down);
      QCOMPARE(p.platform.messages.size(), 1);
      const CoreRun core(p.panel->PanelTexts(), CoreRun::Redraw, look.Fine);
      const QString diff = FirstDifference(core.drawing.Picture(), p.view->View.Picture);
      QVERIFY2(diff.isEmpty(), qPrintable(at + ": " + diff));
    }
    QVERIFY(failures >= std::min(made, 4LL));
  }
};

QTEST_MAIN(TestOutOfMemory)
#include "tst_out_of_memory.moc"
