// The cost of drawing the default surface: the full redraw, the build-up
// without its pause (for a window that looks at every frame, and for one that
// looks only at the end, as quorvane-render without --frames), the fill of
// the redraw's triangles alone, the redraw's formula evaluations, and the
// floor: what the redraw would cost with the formulas written in plain C++
// and nothing but the clear and the fills besides. BM_RedrawOverFloor runs
// the redraw and the floor in turn and reports their ratio, so that a busy
// machine slows both alike; take the median of repetitions
// (--benchmark_repetitions=9 --benchmark_report_aggregates_only=true).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/drawing.h"
#include "core/painting.h"
#include "core/picture.h"
#include "core/triangle_sink.h"
#include "support/recording_window.h"

namespace {

using namespace quorvane;

// The program's drawing, sized as at its start, and a window that waits for
// nothing.
struct Program {
  TDrawing drawing;
  test::RecordingWindow window;
};

enum class Road { FullRedraw, BuildUp };

// The defaults drawn by one road over and over, for a window that looks at
// every frame or only at the end, with the recorder that the vector and
// scaled pictures are drawn from attached or not.
void DrawDefaults(benchmark::State& state, Road road, bool end_only, bool recorded) {
  Program p;
  p.window.looks_at_every_frame = !end_only;
  TTriangleRecorder recorder(Background);
  if (recorded) p.drawing.AttachSink(&recorder);
  const TPanelTexts panel;
  for (auto _ : state) {
    if (road == Road::FullRedraw)
      p.drawing.Plocha(panel, p.window);
    else
      p.drawing.Sroubuj(panel, p.window);
    benchmark::DoNotOptimize(p.drawing.Picture().Bytes().data());
  }
  if (road == Road::BuildUp)
    state.counters["frames"] = p.drawing.Stats().Frames;
  else if (recorded)
    state.counters["triangles"] = double(recorder.Picture(500, 600).Triangles.size());
  else
    state.counters["facets"] = p.drawing.Facets().Size();
}

// The full redraw; the build-up without its pause, for a window that looks
// at every frame and for one that looks only at the end (quorvane-render
// without --frames); and the same two drawings with the recorder attached:
// the price of the sink when it is used. Without one the painter pays one
// test of a null pointer per painting and per triangle.
const bool kDrawingsRegistered = [] {
  const struct {
    const char* name;
    Road road;
    bool end_only, recorded;
  } drawings[] = {
      {"BM_FullRedrawDefaults", Road::FullRedraw, false, false},
      {"BM_BuildUpDefaultsWithoutPause", Road::BuildUp, false, false},
      {"BM_BuildUpDefaultsEndOnly", Road::BuildUp, true, false},
      {"BM_FullRedrawDefaultsRecorded", Road::FullRedraw, false, true},
      {"BM_BuildUpDefaultsRecorded", Road::BuildUp, false, true},
  };
  for (const auto& d : drawings)
    benchmark::RegisterBenchmark(d.name, DrawDefaults, d.road, d.end_only, d.recorded)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

// The parameters of the default mesh: 81 strips of 21 facets, each facet
// with the corners (r, s), (r, s + ds), (r + dr, s + ds), (r + dr, s).
constexpr int32_t kStrips = 81, kStripFacets = 21;
constexpr double kR1 = -7.0, kDr = 0.175, kDs = 0.314;
struct Corner {
  double r, s;
};
std::array<Corner, 4> FacetCorners(int32_t strip, int32_t facet) {
  const double r = kR1 + kDr * strip, s = kDs * facet;
  return {Corner{r, s}, Corner{r, s + kDs}, Corner{r + kDr, s + kDs}, Corner{r + kDr, s}};
}

// The default formulas evaluated 20412 times (the 1701 mesh facets, four
// corners, three formulas; the ribbon is not evaluated) over the default
// mesh's grid: what the full redraw spends on evaluation.
void BM_DefaultRedrawEvaluations(benchmark::State& state) {
  TCalculForm form;
  const TPanelTexts panel;
  const std::array<std::string, 3> formulas = {panel.EditRovX, panel.EditRovY, panel.EditRovZ};
  int64_t evaluations = 0;
  for (auto _ : state) {
    for (int32_t strip = 0; strip < kStrips; ++strip) {
      for (int32_t facet = 0; facet < kStripFacets; ++facet) {
        for (const Corner& c : FacetCorners(strip, facet)) {
          form.R = c.r;
          form.S = c.s;
          for (const std::string& formula : formulas) {
            benchmark::DoNotOptimize(form.Evaluate(formula));
            ++evaluations;
          }
        }
      }
    }
  }
  state.counters["evaluations"] =
      benchmark::Counter(double(evaluations) / double(state.iterations()));
}
BENCHMARK(BM_DefaultRedrawEvaluations)->Unit(benchmark::kMillisecond);

struct Triangle {
  TPixelPoint p1, p2, p3;
  TRgb colour;
};

// The pixel triangles of the default redraw, in painting order: the sorted
// facets shaded and projected exactly as the painter does it.
std::vector<Triangle> DefaultTriangles(Program& p) {
  p.drawing.Plocha(TPanelTexts{}, p.window);
  const TDraw3D& v = p.drawing.Draw3D();
  std::vector<Triangle> triangles;
  auto pixel = [&v](const TPoint3D& k) {
    const TPlanePoint uv = v.Project(v.CentralToPlane(k));
    return TPixelPoint{v.PixelX(uv.u), v.PixelY(uv.v)};
  };
  for (int32_t i = p.drawing.Facets().Size() - 1; i >= 0; --i) {
    const TFacet& f = p.drawing.Facets()[i];
    const TRgb colour = ShadeFacet(v, f);
    const auto& k = f.Corners;
    triangles.push_back({pixel(k[0]), pixel(k[1]), pixel(k[2]), colour});
    triangles.push_back({pixel(k[2]), pixel(k[3]), pixel(k[0]), colour});
  }
  return triangles;
}

void BM_FillDefaultTriangles(benchmark::State& state) {
  Program p;
  const std::vector<Triangle> triangles = DefaultTriangles(p);
  // The replay fills a view state of its own, a copy of the redraw's.
  TDraw3D v = p.drawing.Draw3D();
  v.ClearPicture(Background);
  for (const Triangle& t : triangles) v.FillTriangle(t.p1, t.p2, t.p3, t.colour);
  if (!(v.Picture == p.drawing.Picture())) {
    state.SkipWithError("the replayed triangles do not give the redraw's picture");
    return;
  }
  for (auto _ : state) {
    for (const Triangle& t : triangles)
      benchmark::DoNotOptimize(v.FillTriangle(t.p1, t.p2, t.p3, t.colour));
  }
  state.counters["triangles"] = double(triangles.size());
}
BENCHMARK(BM_FillDefaultTriangles)->Unit(benchmark::kMillisecond);

// The floor of a full redraw: the mesh's corners from the default formulas
// written in plain C++, then the same clear and the same fills as the redraw
// (its triangles, replayed). No evaluator, no facet store, no sort, no
// shading, no projection. It fills a copy of the redraw's view state.
class Floor {
 public:
  explicit Floor(Program& p) : triangles_(DefaultTriangles(p)), v_(p.drawing.Draw3D()) {
    corners_.resize(static_cast<std::size_t>(kStrips) * kStripFacets * 4);
  }
  void Run() {
    TPoint3D* out = corners_.data();
    for (int32_t strip = 0; strip < kStrips; ++strip) {
      for (int32_t facet = 0; facet < kStripFacets; ++facet) {
        for (Corner c : FacetCorners(strip, facet)) {
          benchmark::DoNotOptimize(c);
          *out++ = TPoint3D{std::sin(c.r) * (1 + c.s), std::cos(c.r) * (1 + c.s),
                            0.8 * c.r + 2 * std::sin(c.s) + 2};
        }
      }
    }
    benchmark::DoNotOptimize(corners_.data());
    v_.ClearPicture(Background);
    for (const Triangle& t : triangles_) v_.FillTriangle(t.p1, t.p2, t.p3, t.colour);
    benchmark::DoNotOptimize(v_.Picture.Bytes().data());
  }
  std::size_t Triangles() const { return triangles_.size(); }
  const TPicture& Picture() const { return v_.Picture; }

 private:
  const std::vector<Triangle> triangles_;
  TDraw3D v_;
  std::vector<TPoint3D> corners_;
};

void BM_FloorDefaults(benchmark::State& state) {
  Program p;
  Floor floor(p);
  for (auto _ : state) floor.Run();
  state.counters["triangles"] = double(floor.Triangles());
}
BENCHMARK(BM_FloorDefaults)->Unit(benchmark::kMillisecond);

// The full redraw and the floor in turn, each on objects of its own; the
// ratio of their times is the redraw's cost beyond evaluating plain formulas
// and filling.
void BM_RedrawOverFloor(benchmark::State& state) {
  using Clock = bench::TwoTimes::Clock;
  Program redraw, floor_objects;
  Floor floor(floor_objects);
  const TPanelTexts panel;
  bench::TwoTimes times;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    redraw.drawing.Plocha(panel, redraw.window);
    benchmark::DoNotOptimize(redraw.drawing.Picture().Bytes().data());
    const auto t1 = Clock::now();
    floor.Run();
    const auto t2 = Clock::now();
    times.AddFirst(t1 - t0);
    times.AddSecond(t2 - t1);
  }
  if (!(redraw.drawing.Picture() == floor.Picture())) {
    state.SkipWithError("the floor does not paint the redraw's picture");
    return;
  }
  times.Report(state, "redraw_ms", "floor_ms");
}
BENCHMARK(BM_RedrawOverFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
