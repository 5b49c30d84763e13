// The cost of drawing the default surface: the full redraw, the build-up
// without its pause, the fill of the redraw's triangles alone, and the
// redraw's share of formula evaluations for comparison.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "calcul.h"
#include "draw3d.h"
#include "facets.h"
#include "painting.h"
#include "picture.h"
#include "roads.h"
#include "settings.h"

namespace {

using namespace quorvane;

class NoWindow : public IViewWindow {
 public:
  void Show() override {}
  void Repaint() override {}
  void Pause(int32_t) override {}
};

// The program's long-lived objects, sized as at its start.
struct Program {
  TDraw3D draw3d;
  TCalculForm calcul_form;
  TFacetStore facets;
  TDrawing drawing{draw3d, calcul_form, facets, {}, {}, {}, 0.0, 0.0, {}, 0, {}, {}};
  NoWindow window;
  Program() { draw3d.SetPictureSize(500, 600); }
  // A drawing handler keeps nothing of the previous run but the objects.
  void Reset() {
    drawing.FacetCount = 0;
    drawing.Stats = {};
    drawing.Reports = {};
  }
};

void BM_FullRedrawDefaults(benchmark::State& state) {
  Program p;
  const TPanelTexts panel;
  for (auto _ : state) {
    p.Reset();
    Plocha(panel, p.drawing, p.window);
    benchmark::DoNotOptimize(p.draw3d.Picture.Bytes().data());
  }
  state.counters["facets"] = p.drawing.FacetCount;
}
BENCHMARK(BM_FullRedrawDefaults)->Unit(benchmark::kMillisecond);

void BM_BuildUpDefaultsWithoutPause(benchmark::State& state) {
  Program p;
  const TPanelTexts panel;
  for (auto _ : state) {
    p.Reset();
    Sroubuj(panel, p.drawing, p.window);
    benchmark::DoNotOptimize(p.draw3d.Picture.Bytes().data());
  }
  state.counters["frames"] = p.drawing.Stats.Frames;
}
BENCHMARK(BM_BuildUpDefaultsWithoutPause)->Unit(benchmark::kMillisecond);

// The default formulas evaluated 20664 times (1722 facets, four corners,
// three formulas) with r and s running over the default mesh's grid: what the
// full redraw spends on evaluation, to compare the redraw against.
void BM_DefaultRedrawEvaluations(benchmark::State& state) {
  TCalculForm form;
  const TPanelTexts panel;
  const std::array<std::string, 3> formulas = {panel.EditRovX, panel.EditRovY, panel.EditRovZ};
  const double dr = 0.175, ds = 0.31399999999994177;
  std::string message;
  int64_t evaluations = 0;
  for (auto _ : state) {
    for (int32_t f = 0; f < 1722; ++f) {
      const double r = -7.0 + dr * (f / 21 % 81), s = ds * (f % 21);
      const double corners[4][2] = {{r, s}, {r, s + ds}, {r + dr, s + ds}, {r + dr, s}};
      for (const auto& c : corners) {
        form.R = c[0];
        form.S = c[1];
        for (const std::string& formula : formulas) {
          double value = 0.0;
          form.Evaluate(formula, value, message);
          benchmark::DoNotOptimize(value);
          ++evaluations;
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
  uint8_t red, green, blue;
};

// The pixel triangles of the default redraw, in painting order: the sorted
// facets shaded and projected exactly as the painter does it.
std::vector<Triangle> DefaultTriangles(Program& p) {
  Plocha(TPanelTexts{}, p.drawing, p.window);
  TDraw3D& v = p.draw3d;
  std::vector<Triangle> triangles;
  auto pixel = [&v](const TPoint3D& k) {
    TPoint3D q;
    v.CentralToPlane(k, q);
    TPlanePoint uv;
    v.Project(q, uv);
    return TPixelPoint{v.PixelX(uv.u), v.PixelY(uv.v)};
  };
  for (int32_t i = p.drawing.FacetCount - 1; i >= 0; --i) {
    const TFacet& f = p.facets[i];
    ShadeFacet(v, f);
    const auto& k = f.Corners;
    triangles.push_back(
        {pixel(k[0]), pixel(k[1]), pixel(k[2]), v.FaceRed, v.FaceGreen, v.FaceBlue});
    triangles.push_back(
        {pixel(k[2]), pixel(k[3]), pixel(k[0]), v.FaceRed, v.FaceGreen, v.FaceBlue});
  }
  return triangles;
}

void BM_FillDefaultTriangles(benchmark::State& state) {
  Program p;
  const std::vector<Triangle> triangles = DefaultTriangles(p);
  const TPicture redrawn = p.draw3d.Picture;
  auto fill = [&] {
    p.draw3d.ClearPicture(Background.red, Background.green, Background.blue);
    for (const Triangle& t : triangles)
      p.draw3d.FillTriangle(t.p1, t.p2, t.p3, t.red, t.green, t.blue);
  };
  fill();
  if (!(p.draw3d.Picture == redrawn)) {
    state.SkipWithError("the replayed triangles do not give the redraw's picture");
    return;
  }
  for (auto _ : state) {
    for (const Triangle& t : triangles)
      benchmark::DoNotOptimize(p.draw3d.FillTriangle(t.p1, t.p2, t.p3, t.red, t.green, t.blue));
  }
  state.counters["triangles"] = double(triangles.size());
}
BENCHMARK(BM_FillDefaultTriangles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
