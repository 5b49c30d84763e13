// TDrawing: one drawing of the surface and everything it works on. It owns
// the view state with its picture, the evaluator's variables and the facet
// store, reads the panel's texts into them, and draws by either of the two
// roads. The program, quorvane-render, the tests, the benchmarks and the
// fuzzers each hold one; a drawing left by one road is where the next starts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/depth_buffer.h"
#include "core/draw3d.h"
#include "core/evaluator/calcul.h"
#include "core/facets.h"
#include "core/fine_options.h"
#include "core/messages.h"
#include "core/panel_fields.h"
#include "core/view_window.h"

namespace quorvane {

class ITriangleSink;

// What one drawing counted, as far as it got.
struct TDrawStats {
  int32_t Frames = 0;     // frames begun
  int32_t Repaints = 0;   // pictures brought to the screen
  int32_t Strips = 0;     // strips made
  int32_t Sorts = 0;      // calls of the depth sort
  int32_t Paintings = 0;  // calls of the painter
  int64_t Triangles = 0;  // triangles handed to the fill
  int64_t Filled = 0;     // of them, those that painted
};

// The first domain error that a formula met at a corner in one drawing.
struct TFormulaReport {
  bool Failed = false;
  const TMessageMeaning* Message = nullptr;  // an entry of MessageMeanings()
  double R = 0.0, S = 0.0;
};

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
  // from where it arose, after being kept in Fault.
  void Plocha(const TPanelTexts& panel, IViewWindow& window);
  // Sroubuj: the build-up that Start runs. Reads the panel, then makes the
  // ribbon and the mesh strip by strip along r, sorting and painting all so
  // far after each strip, one repaint a frame, the pause after the first
  // frame only. Faults as Plocha.
  void Sroubuj(const TPanelTexts& panel, IViewWindow& window);
  // SetY2: on leaving EditX1, EditX2 or EditY1, stores X1, X2, Y1 (not
  // rounded) and Y2 := (h * (X2 - X1)) / w + Y1 of the client area w x h into
  // the view state and returns Y2's two-decimal text for EditY2. A fault
  // propagates before anything is returned.
  std::string SetY2(std::string_view edit_x1, std::string_view edit_x2, std::string_view edit_y1,
                    int32_t client_width, int32_t client_height);

  // TDraw3D: the view state and the picture the roads paint.
  TDraw3D Draw3D;
  // TCalculForm: the evaluator and its variables R and S.
  TCalculForm CalculForm;
  // Where the ribbon and the mesh go, from index 0 every drawing.
  TFacetStore Facets;

  // What the panel gave the drawing: the formula texts (Windows-1250) and
  // the viewing angles in degrees.
  std::string FormulaX, FormulaY, FormulaZ;
  // Their recordings, which every strip brings up to date with them before
  // it evaluates.
  std::array<TFormula, 3> Formulas;
  double Alfa = 0.0, Beta = 0.0;

  // What the last road left. FacetCount is the one count of the store's
  // facets: where the next facet goes.
  int32_t FacetCount = 0;
  TDrawStats Stats;
  // For x, y and z: the first message each formula gave, if any.
  std::array<TFormulaReport, 3> Reports;
  // The message of the fault that ended the last road, if one did.
  std::optional<std::string> Fault;

  // The grid, the ribbon, the depth and the threads: the designed drawing
  // unless changed.
  TFineOptions Fine;
  // The nearest surface at every pixel, for a drawing with a depth per pixel.
  TDepthBuffer Depth;

  // When set, receives the clear and every painted triangle (see
  // triangle_sink.h); the roads never read it otherwise.
  ITriangleSink* Sink = nullptr;

  // Forgets what the last road left (the count, the stats, the reports, the
  // fault); every road begins with it.
  void ResetResults();
};

}  // namespace quorvane
