#include "core/drawing.h"

#include <algorithm>
#include <new>

#include "core/checked.h"
#include "core/facets.h"
#include "core/fine_painting.h"
#include "core/geometry.h"
#include "core/grid_mesh.h"
#include "core/page_block.h"
#include "core/painting.h"
#include "core/portable.h"
#include "core/settings.h"
#include "core/triangle_sink.h"

namespace quorvane {

TDrawing::TDrawing() { draw3d_.SetPictureSize(500, 600); }

std::string TDrawing::SetY2(std::string_view edit_x1, std::string_view edit_x2,
                            std::string_view edit_y1, int32_t client_width, int32_t client_height) {
  if (aspect_ == TAspect::Round)
    return quorvane::SetY2(edit_x1, edit_x2, edit_y1, RoundAspectWidth, RoundAspectHeight, draw3d_);
  return quorvane::SetY2(edit_x1, edit_x2, edit_y1, client_width, client_height, draw3d_);
}

void TDrawing::SetPictureSize(int32_t width, int32_t height) {
  draw3d_.SetPictureSize(width, height);
}

void TDrawing::ClearPicture(TRgb colour) { draw3d_.ClearPicture(colour); }

void TDrawing::ResetResults() {
  mesh_was_kept_ = false;
  look_was_kept_ = false;
  facets_.Clear();
  stats_ = TDrawStats{};
  formulas_.ForgetReports();
  fault_.reset();
  fault_place_ = TFaultPlace{};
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

}  // namespace

void TDrawing::Prepare(IViewWindow& window, bool build_up) {
  TDraw3D& v = draw3d_;
  window.Show();
  const TRgb background = fine_.Background.value_or(Background);
  v.ClearPicture(background);
  if (sink_) sink_->Cleared(background);
  InFaultStep(TFaultStep::MappingWindow, [&] { v.SetWindow(v.X1, v.X2, v.Y1, v.Y2); });
  v.Eye = InFaultStep(TFaultStep::PlacingCamera,
                      [&] { return v.SetCamera(angles_.Alfa, angles_.Beta, v.CenterDist); });
  v.LightDir = InFaultStep(TFaultStep::PlacingLight,
                           [&] { return AnglesToVector(v.AlfaLight, v.BetaLight); });
  // The ranges divided by the grid's steps (the designed one eightieth and
  // one twentieth: the exact products with 0.0125 and 0.05, rounded once; a
  // Double product with those constants would round twice).
  InFaultStep(TFaultStep::DividingRanges, [&] {
    v.RStep = FDiv(FSub(v.R2, v.R1), static_cast<double>(fine_.GridR));
    v.SStep = FDiv(FSub(v.S2, v.S1), static_cast<double>(fine_.GridS));
  });
  // A grid other than the designed one is held compact, whatever its size.
  // A store given new room (or none, without the memory) holds no facets,
  // so no kept mesh either, even when its room is later the kept one's again.
  const int32_t room = FacetRoom(fine_, build_up);
  const int32_t room_before = facets_.Room();
  const bool compact_before = facets_.Compact();
  try {
    facets_.SetRoom(room, room > 0);
  } catch (const std::bad_alloc&) {
    kept_.Valid = false;
    throw;
  }
  if (facets_.Room() != room_before || facets_.Compact() != compact_before) kept_.Valid = false;
  places_.clear();
  if (LookNeedsGrid(fine_)) strip_length_ = StripLength(v, facets_.Room());
  if (fine_.Depth == TDepthMode::Pixel) {
    const TDepthBuffer::TCell* const held = depth_.Height() > 0 ? depth_.Row(0) : nullptr;
    depth_.Reset(v.ImageWidth, v.ImageHeight);
    // A new buffer's huge pages, which the fill's workers would otherwise
    // all touch first at once.
    if (depth_.Height() > 0 && depth_.Row(0) != held)
      FaultInOnWorkers({{depth_.Row(0), static_cast<std::size_t>(depth_.Width()) *
                                            static_cast<std::size_t>(depth_.Height()) *
                                            sizeof(TDepthBuffer::TCell)}},
                       DrawingThreads(fine_));
  } else {
    depth_.Reset(0, 0);
  }
}

void TDrawing::StartFacets() {
  // A new mesh: the store's memory as it stands, whatever order a sort
  // left the last one in.
  facets_.ClearAnew();
  if (fine_.Axis) InFaultStep(TFaultStep::MakingMesh, [&] { AddAxisRibbon(facets_, draw3d_.Eye); });
  NotePlaces(RibbonPlace);
}

void TDrawing::NotePlaces(int32_t first_place) {
  if (!LookNeedsGrid(fine_)) return;
  const auto from = static_cast<int32_t>(places_.size());
  for (int32_t n = from; n < facets_.Size(); ++n)
    places_.push_back(first_place == RibbonPlace ? RibbonPlace : first_place + (n - from));
}

void TDrawing::PlaceSortedFacets(const TFacetOrder& order) {
  places_.resize(static_cast<std::size_t>(facets_.Size()), RibbonPlace);
  std::vector<int32_t> sorted(order.size());
  for (std::size_t k = 0; k < sorted.size(); ++k)
    sorted[k] = places_[static_cast<std::size_t>(order[k])];
  places_.swap(sorted);
}

void TDrawing::SortAndPaintFine(bool build_up) {
  const int32_t last = facets_.Size() - 1;
  const bool grid = LookNeedsGrid(fine_);
  const bool look = LooksBeyondDesign(fine_);
  const int32_t threads = DrawingThreads(fine_);
  // The kept mesh was made as the ribbon, then the strips one after the
  // other, each facet at its place: its made order is the places of the
  // sorted facets, shifted by the ribbon's.
  const int32_t place_shift = kept_.Valid && kept_.Axis ? RibbonFacets : 0;
  // A build-up's store is its own, never the kept mesh.
  const uint64_t mesh = !build_up && kept_.Valid ? kept_.Number : 0;
  // A fresh mesh stands as made until its sort, and its look is worked out
  // then, reading the facets in the order they stand in memory.
  const bool as_made = look && kept_.Valid && kept_.Made.empty();
  if (as_made)
    look_.Prepare(fine_, draw3d_, facets_, TFacetPlaces{{}, place_shift, true}, strip_length_,
                  threads, mesh);
  TFacetOrder* order = kept_.Valid ? &kept_.Made : nullptr;
  if (!order && grid) {
    sort_order_.clear();  // the store stands as it is
    order = &sort_order_;
  }
  SortFacets(facets_, 0, last, threads, order);
  if (!build_up) facets_.ReleaseSortBuffers();
  ++stats_.Sorts;
  if (!kept_.Valid && grid) PlaceSortedFacets(*order);
  const TFacetPlaces places{
      kept_.Valid ? std::span<const int32_t>(kept_.Made) : std::span<const int32_t>(places_),
      place_shift, false};
  TFinePainting painting{draw3d_, stats_, sink_,
                         fine_.Depth == TDepthMode::Pixel ? &depth_ : nullptr, threads};
  painting.Scratch = &paint_scratch_;
  if (look) {
    if (!as_made) look_.Prepare(fine_, draw3d_, facets_, places, strip_length_, threads, mesh);
    look_.Place(places, facets_.Size());
    look_was_kept_ = look_.CornersWereKept();
    painting.Look = &look_;
  }
  PaintFacetsFine(painting, facets_, last);
}

namespace {

// The depth sort of the whole store and the painting of it.
void SortAndPaint(TDraw3D& v, TFacetStore& facets, TDrawStats& stats, ITriangleSink* sink) {
  const int32_t last = facets.Size() - 1;
  SortFacets(facets, 0, last);
  ++stats.Sorts;
  PaintFacets(v, facets, last, stats, sink);
}

void Repaint(IViewWindow& window, TDrawStats& stats) {
  window.Repaint();
  ++stats.Repaints;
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
  TBuildUpPainter(TDraw3D& v, TFacetStore& facets, TDrawStats& stats, ITriangleSink* sink,
                  bool fill_every_painting)
      : v_(v),
        facets_(facets),
        stats_(stats),
        sink_(sink),
        fill_every_painting_(fill_every_painting) {}

  // Sorts and paints the store after a strip was added behind the facets of
  // the painting before.
  void AfterStrip() {
    if (fill_every_painting_) {
      SortAndPaint(v_, facets_, stats_, sink_);
      return;
    }
    const int32_t last = facets_.Size() - 1;
    int64_t new_in_picture = 0;
    try {
      // Only the new facets, appended behind the painted ones and not yet
      // sorted among them, can fault: the others were painted without fault.
      new_in_picture = TrianglesInPicture(v_, facets_, painted_, last);
    } catch (const FloatFault&) {
      // This painting ends the run partway: paint it for real over what
      // the painting before it left, so it faults where it faults.
      FillPending();
      SortAndPaint(v_, facets_, stats_, sink_);
      fill_every_painting_ = true;  // not reached: the painting faults
      return;
    }
    in_picture_ += new_in_picture;
    SortFacets(facets_, 0, last);
    ++stats_.Sorts;
    CountPainting(stats_, last, in_picture_);
    painted_ = pending_ = facets_.Size();
  }

  // Fills the painting left unfilled last; the store must still be in its
  // order, that is, not sorted since.
  void FillPending() {
    if (pending_ == 0) return;
    RefillFacets(v_, facets_, pending_ - 1, sink_);
    pending_ = 0;
  }

 private:
  TDraw3D& v_;
  TFacetStore& facets_;
  TDrawStats& stats_;
  ITriangleSink* const sink_;
  bool fill_every_painting_;
  int64_t in_picture_ = 0;  // triangles in the picture among the painted facets
  int32_t painted_ = 0;     // facets painted so far, the ribbon's among them
  int32_t pending_ = 0;     // facets of the painting left unfilled, 0 if none
};

}  // namespace

// Everything of the full redraw after reading the panel: clear, map, camera,
// light, steps, ribbon, mesh, sort, paint, repaint.
void TDrawing::FullRedraw(IViewWindow& window) {
  Prepare(window, false);
  ++stats_.Frames;
  if (TakesDesignedRoad(fine_)) {
    kept_.Valid = false;
    StartFacets();
    InFaultStep(TFaultStep::MakingMesh,
                [&] { BuildMesh(facets_, draw3d_, calcul_form_, formulas_, stats_); });
    SortAndPaint(draw3d_, facets_, stats_, sink_);
  } else {
    MakeFineFacets();
    SortAndPaintFine(false);
  }
  Repaint(window, stats_);
}

void TDrawing::MakeFineFacets() {
  if (TakeKeptMesh()) return;
  kept_.Valid = false;
  StartFacets();
  InFaultStep(TFaultStep::MakingMesh, [&] {
    BuildGridMesh(facets_, draw3d_, calcul_form_, formulas_, stats_, DrawingThreads(fine_));
  });
  // The whole mesh, made without a fault: kept for a drawing that changes
  // only the view.
  const TDraw3D& v = draw3d_;
  kept_.Texts = {formulas_.Text(0), formulas_.Text(1), formulas_.Text(2)};
  kept_.R1 = v.R1, kept_.R2 = v.R2, kept_.S1 = v.S1, kept_.S2 = v.S2;
  kept_.RStep = v.RStep, kept_.SStep = v.SStep;
  kept_.GridR = fine_.GridR, kept_.GridS = fine_.GridS, kept_.Axis = fine_.Axis;
  kept_.Room = facets_.Room(), kept_.Size = facets_.Size();
  kept_.Reports = formulas_.Reports();
  kept_.Strips = stats_.Strips;
  kept_.EndR = calcul_form_.R, kept_.EndS = calcul_form_.S;
  kept_.Made.clear();  // the store stands as made
  ++kept_.Number;
  kept_.Valid = true;
}

bool TDrawing::TakeKeptMesh() {
  const TDraw3D& v = draw3d_;
  const TKeptMesh& k = kept_;
  const auto same = [](double a, double b) { return BitCast<uint64_t>(a) == BitCast<uint64_t>(b); };
  if (!k.Valid || k.Texts[0] != formulas_.Text(0) || k.Texts[1] != formulas_.Text(1) ||
      k.Texts[2] != formulas_.Text(2) || !same(k.R1, v.R1) || !same(k.R2, v.R2) ||
      !same(k.S1, v.S1) || !same(k.S2, v.S2) || !same(k.RStep, v.RStep) ||
      !same(k.SStep, v.SStep) || k.GridR != fine_.GridR || k.GridS != fine_.GridS ||
      k.Axis != fine_.Axis || k.Room != facets_.Room())
    return false;
  // The road began by forgetting the facets; their memory holds them still.
  facets_.Resize(k.Size);
  try {
    SetFacetDepths(facets_, v.Eye, DrawingThreads(fine_));
  } catch (const FloatFault&) {
    // Making the mesh anew meets this fault where the drawing meets it.
    facets_.Clear();
    return false;
  }
  stats_.Strips = k.Strips;
  for (std::size_t i = 0; i < 3; ++i)
    if (k.Reports[i].Failed()) formulas_.KeepFirstReport(i, k.Reports[i]);
  calcul_form_.R = k.EndR;
  calcul_form_.S = k.EndS;
  mesh_was_kept_ = true;
  return true;
}

// The frames of a build-up: each makes the strip at its start (the previous
// frame's last one) again, then strips one step further up to its end, with
// make_strips(start, end, first), first the start's number of r's steps from
// R1; then before_repaint() and the repaint, the pause after the first frame
// only. A frame's end is `group` steps beyond its
// start, or fewer to stay within R2; a step that is not positive, or that
// rounding absorbs, ends the run.
template <class MakeStrips, class BeforeRepaint>
void TDrawing::RunFrames(IViewWindow& window, int32_t group, MakeStrips&& make_strips,
                         BeforeRepaint&& before_repaint) {
  const TDraw3D& v = draw3d_;
  double frame_start = v.R1;
  double frame_end = v.R1;
  // frame_start's and frame_end's steps from R1
  int32_t first_strip = 0, end_strip = 0;
  for (;;) {
    ++stats_.Frames;
    make_strips(frame_start, frame_end, first_strip);
    before_repaint();
    Repaint(window, stats_);
    if (frame_start == frame_end) window.Pause(BuildUpPause);
    const double end_before = frame_end;
    frame_start = frame_end;
    first_strip = end_strip;
    for (int32_t k = 0; k < group; ++k) {
      const double next = FAdd(frame_end, v.RStep);
      if (next > v.R2 || !(next > frame_end)) break;
      frame_end = next;
      ++end_strip;
    }
    if (!(frame_end > end_before)) break;
  }
}

// The strips of one frame, one after another, from r = from until r passes
// last, with after_strip(strip) after each, strip its number of r's steps
// from R1 (first for the one at from).
template <class AfterStrip>
void TDrawing::AddStrips(double from, double last, int32_t first, AfterStrip&& after_strip) {
  const TDraw3D& v = draw3d_;
  TCalculForm& c = calcul_form_;
  c.R = from;
  for (int32_t strip = first;; ++strip) {
    const double r_before = c.R;
    InFaultStep(TFaultStep::MakingMesh, [&] { AddStrip(facets_, v, c, formulas_, stats_); });
    after_strip(strip);
    c.R = FAdd(c.R, v.RStep);
    if (c.R > last || !(c.R > r_before)) break;
  }
}

// Everything of the build-up after reading the panel. The designed road
// sorts and paints after every strip, a frame a step; beyond the designed
// drawing a frame takes a group of strips (at most about kBuildUpFrames
// frames whatever the grid), evaluated on the threads, and paints once,
// after its last strip.
void TDrawing::BuildUp(IViewWindow& window) {
  kept_.Valid = false;
  Prepare(window, true);
  StartFacets();
  if (!TakesDesignedRoad(fine_)) {
    RunFrames(
        window, BuildUpGroup(fine_),
        [&](double from, double last, int32_t first) {
          // Every strip of a frame made on the threads has the strip's
          // length, so their facets' places follow on from the first's.
          if (BuildGridStrips(facets_, draw3d_, calcul_form_, formulas_, stats_,
                              DrawingThreads(fine_), from, last))
            NotePlaces(first * strip_length_);
          else
            AddStrips(from, last, first, [&](int32_t strip) { NotePlaces(strip * strip_length_); });
        },
        [&] { SortAndPaintFine(true); });
    return;
  }
  TBuildUpPainter painter(draw3d_, facets_, stats_, sink_, window.LooksAtEveryFrame());
  try {
    RunFrames(
        window, 1,
        [&](double from, double last, int32_t first) {
          AddStrips(from, last, first, [&](int32_t) { painter.AfterStrip(); });
        },
        [] {});
  } catch (...) {
    painter.FillPending();
    throw;
  }
  painter.FillPending();
}

void TDrawing::Run(const TPanelTexts& panel, IViewWindow& window,
                   void (TDrawing::*draw)(IViewWindow& window)) {
  ResetResults();
  try {
    ReadSettings(panel, draw3d_, formulas_, angles_);
    (this->*draw)(window);
  } catch (const FloatFault& f) {
    fault_ = f.what();
    fault_place_ = f.Place();
    throw;
  } catch (const std::bad_alloc&) {
    // A drawing the memory did not suffice for is no picture of the
    // surface: what it had painted is cleared away, and the error says why
    // the picture is empty. The window is not asked to repaint, which would
    // be a frame of the drawing (a file, for the tool); its caller shows
    // the cleared picture with the error.
    const TRgb background = fine_.Background.value_or(Background);
    draw3d_.ClearPicture(background);
    if (sink_) sink_->Cleared(background);
    throw;
  }
}

void TDrawing::Plocha(const TPanelTexts& panel, IViewWindow& window) {
  Run(panel, window, &TDrawing::FullRedraw);
}

void TDrawing::Sroubuj(const TPanelTexts& panel, IViewWindow& window) {
  Run(panel, window, &TDrawing::BuildUp);
}

}  // namespace quorvane
