// TDrawing: one drawing of the surface and everything it works on. It owns
// the view state with its picture, the evaluator's variables, the surface's
// formulas and the facet store, reads the panel's texts into them, and draws
// by either of the two roads. The program, quorvane-render, the tests, the
// benchmarks and the fuzzers each hold one; a drawing left by one road is
// where the next starts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/depth_buffer.h"
#include "core/draw3d.h"
#include "core/draw_stats.h"
#include "core/evaluator/calcul.h"
#include "core/facets.h"
#include "core/fine_options.h"
#include "core/fine_painting.h"
#include "core/look.h"
#include "core/panel_fields.h"
#include "core/settings.h"
#include "core/view_window.h"

namespace quorvane {

class ITriangleSink;

class TDrawing {
 public:
  // The picture is sized 500 x 600 as the program sizes it at its start (its
  // pixels zero); the evaluator is fresh and the store empty.
  TDrawing();
  TDrawing(const TDrawing&) = delete;
  TDrawing& operator=(const TDrawing&) = delete;

  // Plocha: the full redraw on a change of either viewing angle. Reads the
  // panel, then clears, maps, places the camera and the light, makes the
  // ribbon and the mesh, sorts, paints and repaints once. A fault propagates
  // from where it arose, after being kept in Fault. Memory that is not there
  // (std::bad_alloc) ends the drawing with the picture cleared to the
  // background (not repainted) and the triangles handed on forgotten, and
  // propagates; the drawing draws as a fresh one after.
  void Plocha(const TPanelTexts& panel, IViewWindow& window);
  // Sroubuj: the build-up that Start runs. Reads the panel, then makes the
  // ribbon and the mesh strip by strip along r, sorting and painting all so
  // far after each strip, one repaint a frame, the pause after the first
  // frame only. Faults, and ends without memory, as Plocha.
  void Sroubuj(const TPanelTexts& panel, IViewWindow& window);
  // SetY2: on leaving EditX1, EditX2 or EditY1, stores X1, X2, Y1 (not
  // rounded) and Y2 := (h * (X2 - X1)) / w + Y1 of the client area w x h into
  // the view state and returns Y2's two-decimal text for EditY2. A fault
  // propagates before anything is returned. Under the round aspect w x h is
  // the whole picture's 500 x 600 whatever the client area.
  std::string SetY2(std::string_view edit_x1, std::string_view edit_x2, std::string_view edit_y1,
                    int32_t client_width, int32_t client_height);
  // The aspect SetY2 follows: the designed one unless set.
  void SetAspect(TAspect aspect) { aspect_ = aspect; }
  TAspect Aspect() const { return aspect_; }

  // Sizes the picture to width x height; its pixels are not cleared.
  void SetPictureSize(int32_t width, int32_t height);
  // Every pixel of the picture gets the colour.
  void ClearPicture(TRgb colour);
  // The grid, the ribbon, the depth and the threads of the drawings to come:
  // the designed drawing unless set.
  void SetFineOptions(const TFineOptions& options) { fine_ = options; }
  const TFineOptions& FineOptions() const { return fine_; }
  // When set, receives the clear and every painted triangle (see
  // triangle_sink.h); the roads never read it otherwise. Null detaches it.
  void AttachSink(ITriangleSink* sink) { sink_ = sink; }

  // The view state and the picture the roads paint.
  const TDraw3D& Draw3D() const { return draw3d_; }
  const TPicture& Picture() const { return draw3d_.Picture; }
  // The evaluator's variables R and S as the last road left them.
  const TCalculForm& CalculForm() const { return calcul_form_; }
  // The facets the last road made; after a sort, nearest first.
  const TFacetStore& Facets() const { return facets_; }
  // What the panel gave the drawing: the formulas with their texts
  // (Windows-1250), and the viewing angles.
  const TSurfaceFormulas& Formulas() const { return formulas_; }
  const TViewAngles& Angles() const { return angles_; }

  // What the last road counted, as far as it got.
  const TDrawStats& Stats() const { return stats_; }
  // For x, y and z: the first message each formula gave in the last road.
  const std::array<TFormulaReport, 3>& Reports() const { return formulas_.Reports(); }
  // Whether the last full redraw took the mesh of the one before it: a
  // drawing beyond the designed one whose formulas, limits, grid and ribbon
  // are those of the last full redraw, which made its whole mesh, changes
  // only the view (the angles, the distance, the light, the window), so it
  // sets the kept facets' depths from the new eye instead of evaluating the
  // formulas again, and sorts and paints them. Its picture, facets, counts,
  // messages and fault are those of a drawing made anew; where the new eye
  // makes a depth fault, the mesh is made anew, and faults as it does.
  bool MeshWasKept() const { return mesh_was_kept_; }
  // Whether the last full redraw also took its look's corner colours from
  // the one before: the kept mesh in the same look and light, which a view
  // change keeps as it keeps the mesh.
  bool LookWasKept() const { return look_was_kept_; }
  // The message of the fault that ended the last road, if one did.
  const std::optional<std::string>& Fault() const { return fault_; }
  // Where that fault arose (FaultPlaceWords says it in words); unknown when
  // no fault ended the last road.
  const TFaultPlace& FaultPlace() const { return fault_place_; }

 private:
  // Forgets what the last road left (the facets, the stats, the reports, the
  // fault); every road begins with it.
  void ResetResults();
  // What both roads do around their drawing: forget the last one, read the
  // panel, draw, and keep the fault that ends it.
  void Run(const TPanelTexts& panel, IViewWindow& window,
           void (TDrawing::*draw)(IViewWindow& window));
  // Clears the picture, sets the mapping, places the camera and the light,
  // derives the steps, and makes room for the facets.
  void Prepare(IViewWindow& window, bool build_up);
  // The ribbon beside the z axis, unless the options leave it out.
  void StartFacets();
  // The sort and the painting of a drawing beyond the designed one; a full
  // redraw's (not a build-up's) gives back the sort's large buffers before
  // it paints.
  void SortAndPaintFine(bool build_up);
  // The ribbon and the mesh of a full redraw beyond the designed one: the
  // kept ones when only the view changed, else made anew and kept.
  void MakeFineFacets();
  bool TakeKeptMesh();
  // When the look needs the grid, notes the places of the facets made since
  // the last note: the ribbon's (first_place RibbonPlace), or a run of the
  // mesh's whose first facet is at first_place.
  void NotePlaces(int32_t first_place);
  // After a sort of a store that is not the kept mesh, whose order is the
  // given one (which facet stood where before it), the places of the sorted
  // facets.
  void PlaceSortedFacets(const TFacetOrder& order);
  void FullRedraw(IViewWindow& window);
  template <class MakeStrips, class BeforeRepaint>
  void RunFrames(IViewWindow& window, int32_t group, MakeStrips&& make_strips,
                 BeforeRepaint&& before_repaint);
  template <class AfterStrip>
  void AddStrips(double from, double last, int32_t first, AfterStrip&& after_strip);
  void BuildUp(IViewWindow& window);

  TDraw3D draw3d_;
  TCalculForm calcul_form_;
  // Where the ribbon and the mesh go, from index 0 every drawing.
  TFacetStore facets_;
  TSurfaceFormulas formulas_;
  TViewAngles angles_;
  TDrawStats stats_;
  std::optional<std::string> fault_;
  TFaultPlace fault_place_;
  TFineOptions fine_;
  TAspect aspect_ = TAspect::Designed;
  // The nearest surface at every pixel, for a drawing with a depth per pixel.
  TDepthBuffer depth_;
  // The fine paintings' room for their triangles, kept for the next.
  TFinePaintingScratch paint_scratch_;
  // What the store's kept mesh was made from and what making it left; Made
  // says which facet made stands where the last sort put it.
  struct TKeptMesh {
    bool Valid = false;
    std::array<std::string, 3> Texts;
    double R1 = 0.0, R2 = 0.0, S1 = 0.0, S2 = 0.0, RStep = 0.0, SStep = 0.0;
    int32_t GridR = 0, GridS = 0, Room = 0, Size = 0;
    bool Axis = true;
    std::array<TFormulaReport, 3> Reports;
    int32_t Strips = 0;
    double EndR = 0.0, EndS = 0.0;
    TFacetOrder Made;
    // Names this mesh for the look (never 0): each mesh kept gets the next.
    uint64_t Number = 0;
  };
  TKeptMesh kept_;
  bool mesh_was_kept_ = false;
  bool look_was_kept_ = false;
  // For a look that needs the grid, on a store that is not the kept mesh:
  // the place of each facet of the store in the store's order, and the
  // order of its sort; each strip's length.
  std::vector<int32_t> places_;
  TFacetOrder sort_order_;
  int32_t strip_length_ = 1;
  TSurfaceLook look_;
  ITriangleSink* sink_ = nullptr;
};

}  // namespace quorvane
