// Drawings beyond the designed one: the cost of a grid from the designed
// 80 x 20 up to the largest, sorted and with a depth per pixel, per facet,
// on one thread, two (what CI's machine has) and every processor; and the
// redraw after a change of the viewing angle alone, which takes the kept
// mesh and its look, and after a change of the palette alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/drawing.h"
#include "core/facets.h"
#include "core/fine_options.h"
#include "core/grid_mesh.h"
#include "core/look.h"
#include "core/panel_fields.h"
#include "core/parallel.h"
#include "support/recording_window.h"

namespace {

// The torus of the gallery.
quorvane::TPanelTexts Torus() {
  quorvane::TPanelTexts p;
  p.EditRovX = "(6+2.5*cos(s))*cos(r)";
  p.EditRovY = "(6+2.5*cos(s))*sin(r)";
  p.EditRovZ = "2.5*sin(s)";
  p.EditX1 = "-10";
  p.EditX2 = "10";
  p.EditY1 = "-14";
  p.EditY2 = "10";
  p.EditR1 = p.EditS1 = "0";
  p.EditR2 = p.EditS2 = "6.2832";
  return p;
}

// Arguments: grid r steps, grid s steps, depth (0 sort, 1 pixel), threads
// (0: every processor); the look: 0 the designed colours, 1 smooth shading,
// 2 smooth shading coloured by z.
quorvane::TFineOptions Fine(const benchmark::State& state, int64_t look = 0) {
  quorvane::TFineOptions fine;
  fine.GridR = static_cast<int32_t>(state.range(0));
  fine.GridS = static_cast<int32_t>(state.range(1));
  fine.Depth = state.range(2) ? quorvane::TDepthMode::Pixel : quorvane::TDepthMode::Sort;
  fine.Threads = static_cast<int32_t>(state.range(3));
  // The designed grid is drawn by the general road too, to compare like
  // with like.
  fine.Road = quorvane::TRoadChoice::General;
  if (look >= 1) fine.Shading = quorvane::TShading::Smooth;
  if (look >= 2) fine.ColourBy = quorvane::TColourBy::Z;
  return fine;
}

void Count(benchmark::State& state, const quorvane::TDrawing& drawing) {
  const double facets = static_cast<double>(drawing.Facets().Size());
  state.counters["facets"] = facets;
  state.counters["ns_per_facet"] = benchmark::Counter(
      facets * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["threads"] = quorvane::DrawingThreads(drawing.FineOptions());
}

// The whole drawing as a process makes it: a fresh drawing, its store made
// and every corner evaluated.
void BM_FineGrid(benchmark::State& state) {
  const quorvane::TPanelTexts panel = Torus();
  quorvane::test::RecordingWindow window;
  std::unique_ptr<quorvane::TDrawing> drawing;
  for (auto _ : state) {
    drawing = std::make_unique<quorvane::TDrawing>();
    drawing->SetFineOptions(Fine(state));
    drawing->Plocha(panel, window);
  }
  Count(state, *drawing);
}

// A change of the horizontal viewing angle alone, as dragging over the
// picture makes it: the kept mesh's depths from the new eye, the sort and
// the painting, without evaluating a corner; a fifth argument, the look.
void BM_FineAngleChange(benchmark::State& state) {
  quorvane::TPanelTexts panel = Torus();
  quorvane::test::RecordingWindow window;
  quorvane::TDrawing drawing;
  drawing.SetFineOptions(Fine(state, state.range(4)));
  drawing.Plocha(panel, window);
  bool turned = false;
  for (auto _ : state) {
    turned = !turned;
    panel.SpinEditAlfa = turned ? "50" : "45";
    drawing.Plocha(panel, window);
    if (!drawing.MeshWasKept()) state.SkipWithError("the mesh was made anew");
    if (state.range(4) >= 1 && !drawing.LookWasKept())
      state.SkipWithError("the look's corners were worked out anew");
  }
  Count(state, drawing);
}

// A change of the palette alone on the kept mesh, as the Picture submenu
// makes it: the look's corners worked out anew, the sort and the painting;
// smooth shading coloured by z, with a depth per pixel.
void BM_FineLookChange(benchmark::State& state) {
  const quorvane::TPanelTexts panel = Torus();
  quorvane::test::RecordingWindow window;
  quorvane::TDrawing drawing;
  quorvane::TFineOptions fine = Fine(state, 2);
  drawing.SetFineOptions(fine);
  drawing.Plocha(panel, window);
  for (auto _ : state) {
    fine.Palette = fine.Palette == quorvane::TPalette::Magma ? quorvane::TPalette::Viridis
                                                             : quorvane::TPalette::Magma;
    drawing.SetFineOptions(fine);
    drawing.Plocha(panel, window);
    if (!drawing.MeshWasKept() || drawing.LookWasKept())
      state.SkipWithError("the mesh was made anew, or the look was kept");
  }
  Count(state, drawing);
}

// The options of a mesh benchmark (the grid's r and s steps, then the
// threads, 0 for every processor), with which the drawing draws the panel
// once, for its steps and eye.
quorvane::TFineOptions DrawnOnce(const benchmark::State& state, const quorvane::TPanelTexts& panel,
                                 quorvane::test::RecordingWindow& window,
                                 quorvane::TDrawing& drawing) {
  quorvane::TFineOptions fine;
  fine.GridR = static_cast<int32_t>(state.range(0));
  fine.GridS = static_cast<int32_t>(state.range(1));
  fine.Threads = static_cast<int32_t>(state.range(2));
  drawing.SetFineOptions(fine);
  drawing.Plocha(panel, window);
  return fine;
}

// The panel's mesh made once into store, given the drawing's room, for the
// drawing's own steps and eye, on threads threads.
void MakeMeshOnce(const quorvane::TPanelTexts& panel, const quorvane::TDrawing& drawing,
                  int32_t threads, quorvane::TFacetStore& store) {
  quorvane::TSurfaceFormulas formulas;
  formulas.SetTexts(panel.EditRovX, panel.EditRovY, panel.EditRovZ);
  quorvane::TCalculForm form;
  quorvane::TDrawStats stats;
  store.SetRoom(drawing.Facets().Room());
  quorvane::BuildGridMesh(store, drawing.Draw3D(), form, formulas, stats, threads);
}

// The mesh alone, as a process makes it: a fresh store with the grid's room
// and every corner evaluated on the threads, for the drawing's own steps and
// eye; the third argument, the threads (0: every processor).
void BM_FineMesh(benchmark::State& state) {
  const quorvane::TPanelTexts panel = Torus();
  quorvane::test::RecordingWindow window;
  quorvane::TDrawing drawing;
  const quorvane::TFineOptions fine = DrawnOnce(state, panel, window, drawing);
  const int32_t room = drawing.Facets().Room();
  quorvane::TSurfaceFormulas formulas;
  formulas.SetTexts(panel.EditRovX, panel.EditRovY, panel.EditRovZ);
  quorvane::TCalculForm form;
  int32_t facets = 0;
  for (auto _ : state) {
    quorvane::TFacetStore store;
    store.SetRoom(room);
    quorvane::TDrawStats stats;
    quorvane::BuildGridMesh(store, drawing.Draw3D(), form, formulas, stats,
                            quorvane::DrawingThreads(fine));
    facets = store.Size();
  }
  state.counters["facets"] = facets;
  state.counters["ns_per_facet"] = benchmark::Counter(
      facets * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FineMesh)
    ->Args({1000, 250, 1})
    ->Args({1000, 250, 2})
    ->Args({1000, 250, 4})
    ->Args({1000, 250, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The depth sort alone, as a process's drawing sorts its fresh mesh: the
// torus's facets as made, every buffer of the sort taken anew (a drawing
// gives them back), with the made order the drawing keeps; the third
// argument, the threads (0: every processor). With a fourth argument of 1,
// the sort of an angle change instead: the kept mesh's depths from a new eye
// sorted as if the store stood as made.
void BM_FineSort(benchmark::State& state) {
  const quorvane::TPanelTexts panel = Torus();
  quorvane::test::RecordingWindow window;
  quorvane::TDrawing drawing;
  const int32_t threads = quorvane::DrawingThreads(DrawnOnce(state, panel, window, drawing));
  const bool kept = state.range(3) != 0;
  quorvane::TFacetStore made, store;
  MakeMeshOnce(panel, drawing, threads, made);
  store.SetRoom(made.Room());
  const int32_t n = made.Size();
  const auto copy_made = [&] {
    store.ClearAnew();
    for (int32_t k = 0; k < n; ++k) store.Append(made.Facet(k));
  };
  copy_made();
  quorvane::TFacetOrder order;
  quorvane::TPoint3D eye = drawing.Draw3D().Eye;
  bool turned = false;
  for (auto _ : state) {
    if (kept) {
      state.PauseTiming();
      turned = !turned;
      eye.x += turned ? 0.5 : -0.5;
      quorvane::SetFacetDepths(store, eye, threads);
      state.ResumeTiming();
    } else {
      state.PauseTiming();
      copy_made();
      order.clear();
      state.ResumeTiming();
    }
    quorvane::SortFacets(store, 0, n - 1, threads, &order);
    store.ReleaseSortBuffers();
  }
  state.counters["facets"] = n;
  state.counters["threads"] = threads;
}
BENCHMARK(BM_FineSort)
    ->Args({1000, 250, 1, 0})
    ->Args({1000, 250, 2, 0})
    ->Args({1000, 250, 4, 0})
    ->Args({1000, 250, 0, 0})
    ->Args({400, 100, 0, 1})
    ->Args({1000, 250, 1, 1})
    ->Args({1000, 250, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The smooth look's preparation alone, coloured by z: a fresh look (its
// buffers taken anew) over the torus's mesh, as a process's drawing
// prepares it, reading the store as made before its sort; the third
// argument, the threads (0: every processor). With a fourth argument of 1,
// through the places of the store sorted for the drawing's eye instead, as
// a change of the look on the kept mesh reads it.
void BM_FineLookPrepare(benchmark::State& state) {
  const quorvane::TPanelTexts panel = Torus();
  quorvane::test::RecordingWindow window;
  quorvane::TDrawing drawing;
  const int32_t threads = quorvane::DrawingThreads(DrawnOnce(state, panel, window, drawing));
  quorvane::TFacetStore store;
  MakeMeshOnce(panel, drawing, threads, store);
  quorvane::TFacetOrder made;
  quorvane::TFacetPlaces places{{}, 0, true};
  if (state.range(3) != 0) {
    quorvane::SortFacets(store, 0, store.Size() - 1, threads, &made);
    places = {made, 0, false};
  }
  quorvane::TFineOptions fine = drawing.FineOptions();
  fine.Shading = quorvane::TShading::Smooth;
  fine.ColourBy = quorvane::TColourBy::Z;
  const int32_t length = quorvane::StripLength(drawing.Draw3D(), store.Room());
  for (auto _ : state) {
    quorvane::TSurfaceLook look;
    look.Prepare(fine, drawing.Draw3D(), store, places, length, threads, 0);
    benchmark::DoNotOptimize(look);
  }
  state.counters["facets"] = store.Size();
  state.counters["threads"] = threads;
}
BENCHMARK(BM_FineLookPrepare)
    ->Args({1000, 250, 1, 0})
    ->Args({1000, 250, 2, 0})
    ->Args({1000, 250, 4, 0})
    ->Args({1000, 250, 0, 0})
    ->Args({1000, 250, 1, 1})
    ->Args({1000, 250, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void Grids(benchmark::internal::Benchmark* b) {
  const int64_t grids[][2] = {{80, 20},    {200, 50},   {400, 100},
                              {1000, 250}, {2000, 500}, {4095, 1023}};
  for (const int64_t depth : {0, 1})
    for (const int64_t threads : {1, 2, 0})
      for (const auto& g : grids) b->Args({g[0], g[1], depth, threads});
}
BENCHMARK(BM_FineGrid)->Apply(Grids)->Unit(benchmark::kMillisecond)->UseRealTime();

void AngleChanges(benchmark::internal::Benchmark* b) {
  for (const int64_t look : {0, 1, 2})
    for (const int64_t threads : {1, 2, 0})
      for (const auto& g : {std::array<int64_t, 2>{400, 100}, std::array<int64_t, 2>{1000, 250}})
        b->Args({g[0], g[1], 1, threads, look});
}
BENCHMARK(BM_FineAngleChange)->Apply(AngleChanges)->Unit(benchmark::kMillisecond)->UseRealTime();

void LookChanges(benchmark::internal::Benchmark* b) {
  for (const int64_t threads : {1, 2, 0})
    for (const auto& g : {std::array<int64_t, 2>{400, 100}, std::array<int64_t, 2>{1000, 250}})
      b->Args({g[0], g[1], 1, threads});
}
BENCHMARK(BM_FineLookChange)->Apply(LookChanges)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
