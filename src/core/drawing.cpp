#include "core/drawing.h"

#include "core/checked.h"
#include "core/facets.h"
#include "core/geometry.h"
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

// What every drawing does before its first facet: clear the picture, set the
// mapping, place the camera and the light, derive the steps.
void Prepare(TDrawing& d, IViewWindow& window) {
  TDraw3D& v = d.Draw3D;
  window.Show();
  v.ClearPicture(Background);
  if (d.Sink) d.Sink->Cleared(Background);
  v.SetWindow(v.X1, v.X2, v.Y1, v.Y2);
  v.SetCamera(v.Eye, d.Alfa, d.Beta, v.CenterDist);
  v.LightDir = AnglesToVector(v.AlfaLight, v.BetaLight);
  // One eightieth and one twentieth of the ranges: the exact products with
  // 0.0125 and 0.05, rounded once (a Double product with those constants
  // would round twice).
  v.RStep = FDiv(FSub(v.R2, v.R1), 80.0);
  v.SStep = FDiv(FSub(v.S2, v.S1), 20.0);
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
  Prepare(d, window);
  ++d.Stats.Frames;
  AddAxisRibbon(d);
  BuildMesh(d);
  SortAndPaint(d);
  Repaint(d, window);
}

// Everything of the build-up after reading the panel.
void BuildUp(TDrawing& d, IViewWindow& window) {
  Prepare(d, window);
  TDraw3D& v = d.Draw3D;
  TCalculForm& c = d.CalculForm;
  double frame_start = v.R1;
  double frame_end = v.R1;
  AddAxisRibbon(d);
  TBuildUpPainter painter(d, window.LooksAtEveryFrame());
  try {
    for (;;) {
      ++d.Stats.Frames;
      c.R = frame_start;
      // The strip at the frame's start (the previous frame's last one) is
      // made again; then one step further, up to the frame's end.
      for (;;) {
        const double r_before = c.R;
        AddStrip(d);
        painter.AfterStrip();
        c.R = FAdd(c.R, v.RStep);
        if (c.R > frame_end || !(c.R > r_before)) break;
      }
      Repaint(d, window);
      if (frame_start == frame_end) window.Pause(BuildUpPause);
      const double end_before = frame_end;
      frame_start = frame_end;
      frame_end = FAdd(frame_end, v.RStep);
      // A step that is not positive, or that rounding absorbs, ends the run
      // after its first frame.
      if (frame_end > v.R2 || !(frame_end > end_before)) break;
    }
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
