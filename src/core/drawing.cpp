#include "core/drawing.h"

#include <algorithm>

#include "core/checked.h"
#include "core/facets.h"
#include "core/fine_painting.h"
#include "core/geometry.h"
#include "core/grid_mesh.h"
#include "core/painting.h"
#include "core/settings.h"
#include "core/triangle_sink.h"

namespace quorvane {

TDrawing::TDrawing() { Draw3D.SetPictureSize(500, 600); }

std::string TDrawing::SetY2(std::string_view edit_x1, std::string_view edit_x2,
                            std::string_view edit_y1, int32_t client_width, int32_t client_height) {
  return quorvane::SetY2(edit_x1, edit_x2, edit_y1, client_width, client_height, Draw3D);
}

void TDrawing::ResetResults() {
  FacetCount = 0;
  Stats = TDrawStats{};
  Reports = {};
  Fault.reset();
}

namespace {

// The build-up of a grid finer than the designed one groups its strips into
// at most about this many frames.
constexpr int32_t kBuildUpFrames = 100;

int32_t BuildUpGroup(const TFineOptions& options) {
  return std::max(1, (options.GridR + kBuildUpFrames - 1) / kBuildUpFrames);
}

// The store's room for a drawing: the designed store at the designed grid;
// for another grid, its strips and facets with a step to spare each for
// rounding, the ribbon, and the strips a build-up makes again at each frame.
int32_t FacetRoom(const TFineOptions& options, bool build_up) {
  if (options.GridR == DesignedGridR && options.GridS == DesignedGridS) return 0;
  const int64_t strips = int64_t{options.GridR} + 2, per_strip = int64_t{options.GridS} + 2;
  const int64_t again = build_up ? options.GridR / BuildUpGroup(options) + 3 : 0;
  return static_cast<int32_t>((strips + again) * per_strip + RibbonFacets);
}

// What every drawing does before its first facet: clear the picture, set the
// mapping, place the camera and the light, derive the steps, and make room
// for the facets.
void Prepare(TDrawing& d, IViewWindow& window, bool build_up) {
  TDraw3D& v = d.Draw3D;
  window.Show();
  v.ClearPicture(Background);
  if (d.Sink) d.Sink->Cleared(Background);
  v.SetWindow(v.X1, v.X2, v.Y1, v.Y2);
  v.SetCamera(v.Eye, d.Alfa, d.Beta, v.CenterDist);
  v.LightDir = AnglesToVector(v.AlfaLight, v.BetaLight);
  // The ranges divided by the grid's steps (the designed one eightieth and
  // one twentieth: the exact products with 0.0125 and 0.05, rounded once; a
  // Double product with those constants would round twice).
  v.RStep = FDiv(FSub(v.R2, v.R1), static_cast<double>(d.Fine.GridR));
  v.SStep = FDiv(FSub(v.S2, v.S1), static_cast<double>(d.Fine.GridS));
  d.Facets.SetRoom(FacetRoom(d.Fine, build_up));
  if (d.Fine.Depth == TDepthMode::Pixel)
    d.Depth.Reset(v.ImageWidth, v.ImageHeight);
  else
    d.Depth.Reset(0, 0);
}

// The ribbon beside the z axis, unless the options leave it out.
void StartFacets(TDrawing& d) {
  if (d.Fine.Axis) AddAxisRibbon(d);
}

// The sort and the painting of a drawing beyond the designed one.
void SortAndPaintFine(TDrawing& d) {
  const int32_t last = d.FacetCount - 1;
  SortFacets(d.Facets, 0, last);
  ++d.Stats.Sorts;
  TFinePainting painting{d.Draw3D, d.Stats, d.Sink,
                         d.Fine.Depth == TDepthMode::Pixel ? &d.Depth : nullptr,
                         DrawingThreads(d.Fine)};
  PaintFacetsFine(painting, d.Facets, last);
}

void SortAndPaint(TDrawing& d) {
  const int32_t last = d.FacetCount - 1;
  SortFacets(d.Facets, 0, last);
  ++d.Stats.Sorts;
  PaintFacets(d, last);
}

void Repaint(TDrawing& d, IViewWindow& window) {
  window.Repaint();
  ++d.Stats.Repaints;
}

// The build-up's sort and painting after each strip. With a window that
// looks at every frame, each painting is filled. Otherwise a painting is
// counted but left unfilled while it can be: every facet painted so far is
// painted again, with the same pixels, by each later painting, and the last
// write to a pixel decides it, so the picture after any painting is the
// cleared picture with that painting alone on it. The painting left unfilled
// last is filled when the run ends, or before a fault ends it.
class TBuildUpPainter {
 public:
  TBuildUpPainter(TDrawing& d, bool fill_every_painting)
      : d_(d), fill_every_painting_(fill_every_painting) {}

  // Sorts and paints the store after a strip was added behind the facets of
  // the painting before.
  void AfterStrip() {
    if (fill_every_painting_) {
      SortAndPaint(d_);
      return;
    }
    const int32_t last = d_.FacetCount - 1;
    int64_t new_in_picture = 0;
    try {
      // Only the new facets, appended behind the painted ones and not yet
      // sorted among them, can fault: the others were painted without fault.
      new_in_picture = TrianglesInPicture(d_, painted_, last);
    } catch (const FloatFault&) {
      // This painting ends the run partway: paint it for real over what
      // the painting before it left, so it faults where it faults.
      FillPending();
      SortAndPaint(d_);
      fill_every_painting_ = true;  // not reached: the painting faults
      return;
    }
    in_picture_ += new_in_picture;
    SortFacets(d_.Facets, 0, last);
    ++d_.Stats.Sorts;
    CountPainting(d_, last, in_picture_);
    painted_ = pending_ = d_.FacetCount;
  }

  // Fills the painting left unfilled last; the store must still be in its
  // order, that is, not sorted since.
  void FillPending() {
    if (pending_ == 0) return;
    RefillFacets(d_, pending_ - 1);
    pending_ = 0;
  }

 private:
  TDrawing& d_;
  bool fill_every_painting_;
  int64_t in_picture_ = 0;  // triangles in the picture among the painted facets
  int32_t painted_ = 0;     // facets painted so far, the ribbon's among them
  int32_t pending_ = 0;     // facets of the painting left unfilled, 0 if none
};

// Everything of the full redraw after reading the panel: clear, map, camera,
// light, steps, ribbon, mesh, sort, paint, repaint.
void FullRedraw(TDrawing& d, IViewWindow& window) {
  Prepare(d, window, false);
  ++d.Stats.Frames;
  StartFacets(d);
  if (TakesDesignedRoad(d.Fine)) {
    BuildMesh(d);
    SortAndPaint(d);
  } else {
    BuildGridMesh(d.Draw3D, d.CalculForm, {d.FormulaX, d.FormulaY, d.FormulaZ}, d.Facets,
                  d.FacetCount, d.Stats, d.Reports, DrawingThreads(d.Fine));
    SortAndPaintFine(d);
  }
  Repaint(d, window);
}

// The frames of a build-up: each makes the strip at its start (the previous
// frame's last one) again, then strips one step further up to its end, with
// after_strip() after each; then before_repaint() and the repaint, the pause
// after the first frame only. A frame's end is `group` steps beyond its
// start, or fewer to stay within R2; a step that is not positive, or that
// rounding absorbs, ends the run.
template <class AfterStrip, class BeforeRepaint>
void RunFrames(TDrawing& d, IViewWindow& window, int32_t group, AfterStrip&& after_strip,
               BeforeRepaint&& before_repaint) {
  TDraw3D& v = d.Draw3D;
  TCalculForm& c = d.CalculForm;
  double frame_start = v.R1;
  double frame_end = v.R1;
  for (;;) {
    ++d.Stats.Frames;
    c.R = frame_start;
    for (;;) {
      const double r_before = c.R;
      AddStrip(d);
      after_strip();
      c.R = FAdd(c.R, v.RStep);
      if (c.R > frame_end || !(c.R > r_before)) break;
    }
    before_repaint();
    Repaint(d, window);
    if (frame_start == frame_end) window.Pause(BuildUpPause);
    const double end_before = frame_end;
    frame_start = frame_end;
    for (int32_t k = 0; k < group; ++k) {
      const double next = FAdd(frame_end, v.RStep);
      if (next > v.R2 || !(next > frame_end)) break;
      frame_end = next;
    }
    if (!(frame_end > end_before)) break;
  }
}

// Everything of the build-up after reading the panel. The designed road
// sorts and paints after every strip, a frame a step; beyond the designed
// drawing a frame takes a group of strips (at most about kBuildUpFrames
// frames whatever the grid) and paints once, after its last strip.
void BuildUp(TDrawing& d, IViewWindow& window) {
  Prepare(d, window, true);
  StartFacets(d);
  if (!TakesDesignedRoad(d.Fine)) {
    RunFrames(
        d, window, BuildUpGroup(d.Fine), [] {}, [&] { SortAndPaintFine(d); });
    return;
  }
  TBuildUpPainter painter(d, window.LooksAtEveryFrame());
  try {
    RunFrames(
        d, window, 1, [&] { painter.AfterStrip(); }, [] {});
  } catch (...) {
    painter.FillPending();
    throw;
  }
  painter.FillPending();
}

// What both roads do around their drawing: forget the last one, read the
// panel, draw, and keep the fault that ends it.
void Run(TDrawing& d, const TPanelTexts& panel, IViewWindow& window,
         void (*draw)(TDrawing&, IViewWindow&)) {
  d.ResetResults();
  try {
    ReadSettings(panel, d);
    draw(d, window);
  } catch (const FloatFault& f) {
    d.Fault = f.what();
    throw;
  }
}

}  // namespace

void TDrawing::Plocha(const TPanelTexts& panel, IViewWindow& window) {
  Run(*this, panel, window, FullRedraw);
}

void TDrawing::Sroubuj(const TPanelTexts& panel, IViewWindow& window) {
  Run(*this, panel, window, BuildUp);
}

}  // namespace quorvane
