// The facet store, the axis ribbon, the surface mesh and the depth sort.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/geometry.h"

namespace quorvane {

class TDrawing;

// One four-cornered facet and its sort key, the squared distance from the
// eye to corner 0.
struct TFacet {
  std::array<TPoint3D, 4> Corners;
  double Depth = 0.0;
};

// What the depth sort orders: a facet's depth and where the facet stood.
struct TFacetSortKey {
  double Depth;
  int32_t From;
};

// The store every drawing fills again from index 0. Its 5 MB come zeroed
// from calloc (an all-zero TFacet is a default one), so a program that draws
// a few thousand facets never touches the rest of it. A finer grid than the
// designed one makes room for its own facets beyond Capacity.
class TFacetStore {
 public:
  // The designed store's size, and the least room it ever has.
  static constexpr int32_t Capacity = 50001;
  TFacetStore();
  // How many facets fit: where a drawing finds the store full.
  int32_t Room() const { return room_; }
  // Gives the store room for max(Capacity, facets) facets, all zero; the
  // facets held are lost when the room changes.
  void SetRoom(int32_t facets);
  TFacetStore(const TFacetStore&) = delete;
  TFacetStore& operator=(const TFacetStore&) = delete;
  TFacet& operator[](int32_t i) { return facets_.get()[i]; }
  const TFacet& operator[](int32_t i) const { return facets_.get()[i]; }

 private:
  friend void SortFacets(TFacetStore& facets, int32_t lo, int32_t hi);
  struct Free {
    void operator()(TFacet* p) const;
  };
  std::unique_ptr<TFacet, Free> facets_;
  int32_t room_ = Capacity;
  // The sort's keys and their second buffer, kept so that the sorts of a
  // build-up allocate once.
  std::vector<TFacetSortKey> sort_keys_, sort_scratch_;
  // Whether the last sort met two facets of equal depth. A build-up makes
  // the strip at each frame's start again, so every sort of it meets ties,
  // and trying the radix sort first would only add to the quicksort.
  bool last_sort_had_ties_ = false;
};

// Squared distance from the eye to k: the x term plus the y term, then the z
// term.
double FacetDepth(const TPoint3D& eye, const TPoint3D& k);
// The number of facets of the ribbon.
inline constexpr int32_t RibbonFacets = 21;
// The corners of ribbon facet i (0 to 20): a strip 0.1 wide in the plane
// x = 0.05 from z = -7 + 0.5 i to z = -6.5 + 0.5 i, corner 2 beside corner 0.
std::array<TPoint3D, 4> AxisRibbonCorners(int32_t i);
// Whether the facet's corners are exactly those of one of the ribbon's
// facets: how a store that the sort has mixed tells the ribbon from the mesh.
bool IsAxisRibbonFacet(const TFacet& facet);
// Writes the 21 ribbon facets at indices 0 to 20 beside the z axis; the
// drawing's FacetCount becomes 21.
void AddAxisRibbon(TDrawing& d);
// Appends one strip at the r in CalculForm.R from index FacetCount on,
// counting each facet in FacetCount. Ends after a facet that took s beyond
// S2, or in which s did not grow, and makes nothing once the store is full.
void AddStrip(TDrawing& d);
// Sets R to R1 and appends strips until r passes R2, or after a strip in
// which r did not grow.
void BuildMesh(TDrawing& d);
// Sorts facets lo to hi ascending by depth, with the exact steps of the
// quicksort the painting order depends on. Stack depth is logarithmic.
// The order is computed on (depth, position) keys; each facet then moves
// once.
void SortFacets(TFacetStore& facets, int32_t lo, int32_t hi);

}  // namespace quorvane
