// The facet store, the axis ribbon, the surface mesh and the depth sort.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "geometry.h"

namespace quorvane {

class TCalculForm;
class TDraw3D;

// One four-cornered facet and its sort key, the squared distance from the
// eye to corner 0.
struct TFacet {
  std::array<TPoint3D, 4> Corners;
  double Depth = 0.0;
};

// The store every drawing fills again from index 0. Its 5 MB come zeroed
// from calloc (an all-zero TFacet is a default one), so a program that draws
// a few thousand facets never touches the rest of it.
class TFacetStore {
 public:
  static constexpr int32_t Capacity = 50001;
  TFacetStore();
  TFacetStore(const TFacetStore&) = delete;
  TFacetStore& operator=(const TFacetStore&) = delete;
  TFacet& operator[](int32_t i) { return facets_.get()[i]; }
  const TFacet& operator[](int32_t i) const { return facets_.get()[i]; }

 private:
  struct Free {
    void operator()(TFacet* p) const;
  };
  std::unique_ptr<TFacet, Free> facets_;
};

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
  std::string Message;  // Windows-1250
  double R = 0.0, S = 0.0;
};

// The state of one drawing: the long-lived objects it works on, and what the
// handler holds for one run.
struct TDrawing {
  TDraw3D& Draw3D;
  TCalculForm& CalculForm;
  TFacetStore& Facets;
  // Formula texts (Windows-1250) and viewing angles from the control panel.
  std::string FormulaX, FormulaY, FormulaZ;
  double Alfa = 0.0, Beta = 0.0;
  // The message text of every evaluation; the drawing never reads it.
  std::string Message;
  // The facet count: where the next facet goes.
  int32_t FacetCount = 0;
  TDrawStats Stats;
  // For x, y and z: the first message each formula gave, if any.
  std::array<TFormulaReport, 3> Reports;
};

// Squared distance from the eye to k: the x term plus the y term, then the z
// term.
double FacetDepth(const TPoint3D& eye, const TPoint3D& k);
// Writes the 21 ribbon facets at indices 0 to 20 beside the z axis.
void AddAxisRibbon(TDrawing& d);
// Appends one strip at the r in CalculForm.R from index count on; returns the
// new count. Ends after a facet that took s beyond S2, or in which s did not
// grow, and makes nothing once the store is full.
int32_t AddStrip(TDrawing& d, int32_t count);
// Sets R to R1 and appends strips until r passes R2, or after a strip in
// which r did not grow; returns the new count.
int32_t BuildMesh(TDrawing& d, int32_t count);
// Sorts facets lo to hi ascending by depth, with the exact steps of the
// quicksort the painting order depends on. Stack depth is logarithmic.
void SortFacets(TFacetStore& facets, int32_t lo, int32_t hi);

}  // namespace quorvane
