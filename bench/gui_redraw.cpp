// The program's own cost around a redraw: from an Up key event in
// SpinEditAlfa (Qt's offscreen platform, the real widgets) until the view
// window's picture has been repainted, against the core's full redraw of the
// same settings alone. BM_KeyToRepaintOverRedraw runs the two in turn, each
// on objects of its own, and reports their ratio; BM_FineKeyToRepaint does
// the same in a fine look, whose key_to_repaint_ms is the time an angle
// change takes to reach the screen while the surface is dragged; take the median of
// repetitions (--benchmark_repetitions=9 --benchmark_report_aggregates_only=true).
// paint_ms is the part of key_to_repaint_ms that the widget's paint takes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTest>
#include <chrono>

#include "bench_support.h"
#include "core/drawing.h"
#include "core/settings.h"
#include "gui/control_panel.h"
#include "gui/picture_menu.h"
#include "gui/platform.h"
#include "gui/program.h"
#include "gui/spin_edit.h"
#include "gui/view_window.h"
#include "support/recording_window.h"

namespace {

using namespace quorvane;

// Counts the paint events of the widget that shows the picture and notes
// when the last began.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bench::TwoTimes::Clock::time_point began;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      began = bench::TwoTimes::Clock::now();
    }
    return QObject::eventFilter(watched, event);
  }
};

// From the Up key to the repainted picture, and the core's redraw alone, in
// the look given.
void KeyToRepaint(benchmark::State& state, const TPictureLook& look) {
  using Clock = bench::TwoTimes::Clock;
  TDesktopPlatform platform;
  TProgram program(platform);
  TControl_Panel* panel = program.Control_Panel;
  TViewWindow* view = panel->Draw3D;
  if (!QTest::qWaitForWindowExposed(view)) {
    state.SkipWithError("the view window is not exposed");
    return;
  }
  QWidget* image = view->findChild<QWidget*>(QStringLiteral("Image"));
  PaintCounter counter;
  image->installEventFilter(&counter);
  int repaints = 0;
  // The widget's paint, from its paint event to the picture on the screen.
  bench::TwoTimes::Clock::duration painting{};
  QObject::connect(view, &TViewWindow::Repainted, [&] {
    ++repaints;
    painting += bench::TwoTimes::Clock::now() - counter.began;
  });
  QWidget* edit = panel->SpinEditAlfa->Edit();

  view->SetPictureLook(look);
  // The core alone: the same objects the program keeps, the same texts.
  TDrawing drawing;
  drawing.SetFineOptions(view->Look());
  test::RecordingWindow window;

  bench::TwoTimes times;
  bool up = true, first = true;
  for (auto _ : state) {
    // Up takes the angle from 30 to 35, Down back: each a full redraw.
    const int repaints_before = repaints, paints_before = counter.paints;
    const auto t0 = Clock::now();
    QTest::keyClick(edit, up ? Qt::Key_Up : Qt::Key_Down);
    const auto t1 = Clock::now();
    const TPanelTexts texts = panel->PanelTexts();
    const auto t2 = Clock::now();
    drawing.Plocha(texts, window);
    benchmark::DoNotOptimize(drawing.Picture().Bytes().data());
    const auto t3 = Clock::now();
    times.AddFirst(t1 - t0);
    times.AddSecond(t3 - t2);
    if (repaints != repaints_before + 1 || counter.paints != paints_before + 1) {
      state.SkipWithError("a key did not repaint the picture exactly once");
      return;
    }
    // Past the first key, a fine look's angle change takes the kept mesh
    // and its look's corners.
    if (!IsDesignedDrawing(drawing.FineOptions()) && !first &&
        !(drawing.MeshWasKept() && drawing.LookWasKept())) {
      state.SkipWithError("an angle change in the fine look made its mesh or look anew");
      return;
    }
    up = !up;
    first = false;
    // Whatever the key left for later (tooltips, frames) is not the
    // picture's repaint; it runs here, untimed.
    QCoreApplication::processEvents();
  }
  if (!(view->View.Picture == drawing.Picture())) {
    state.SkipWithError("the program and the core drew different pictures");
    return;
  }
  times.Report(state, "key_to_repaint_ms", "core_redraw_ms");
  state.counters["paint_ms"] =
      std::chrono::duration<double, std::milli>(painting).count() / double(state.iterations());
}

void BM_KeyToRepaintOverRedraw(benchmark::State& state) { KeyToRepaint(state, TPictureLook()); }
BENCHMARK(BM_KeyToRepaintOverRedraw)->Unit(benchmark::kMillisecond);

// The same in the fine look of the Picture submenu that dragging should keep
// fluid: 400 x 100 steps, a depth per pixel, smooth shading, on every
// processor this process may use (goal: the key's repaint within 16 ms).
void BM_FineKeyToRepaint(benchmark::State& state) {
  TPictureLook look;
  look.Fine.GridR = 400;
  look.Fine.GridS = 100;
  look.Fine.Depth = TDepthMode::Pixel;
  look.Fine.Shading = TShading::Smooth;
  KeyToRepaint(state, look);
}
BENCHMARK(BM_FineKeyToRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
