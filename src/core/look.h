// The look of a drawing beyond the designed colours: the colour of each
// facet, or of each of its corners for smooth shading, from the options'
// colour rule, palette and colours, lit by the designed light rule.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/fine_options.h"
#include "core/geometry.h"
#include "core/page_block.h"
#include "core/palettes.h"
#include "core/picture.h"

namespace quorvane {

class TDraw3D;
class TFacetStore;
struct TFacet;

// Whether the options colour facets otherwise than the designed shading
// does (a background of their own alone does not).
bool LooksBeyondDesign(const TFineOptions& options);
// Whether that look needs each facet's place on the grid: smooth shading,
// or a colour by z, r or s.
bool LookNeedsGrid(const TFineOptions& options);

// A facet's place on the grid: its strip times the strip's length plus its
// step along the strip; the ribbon's facets have none.
inline constexpr int32_t RibbonPlace = -1;

// How many facets each strip of the mesh has: the steps of s from S1 as the
// mesh takes them, at most room.
int32_t StripLength(const TDraw3D& draw3d, int32_t room);

// Where the store's facets stand on the grid: facet i at place
// Of[i] - Shift, or, for a store that stands as its mesh made it, at
// i - Shift; a negative place is the ribbon's.
struct TFacetPlaces {
  std::span<const int32_t> Of;
  int32_t Shift = 0;
  bool AsMade = false;
};

// The colours of one painting's facets, worked out once for the painting,
// and kept for the paintings after it while nothing they come from changes.
class TSurfaceLook {
 public:
  // Works out what the colours need: the light, the colours in force and,
  // when the look needs the grid, a normal and a place in the palette at
  // each corner of it, from the store's facets at their places. The work is
  // shared among up to threads threads, with the same result. The colours
  // are then asked for by the facets' indices at the places Place gives.
  //
  // mesh names the store's mesh: a number the drawing gives a mesh that it
  // keeps as it was made (its facets may be ordered otherwise, their
  // corners are the same), 0 for any other. The corners' colours depend on
  // the mesh, the look's options and the light alone, never on the eye, so
  // a painting of the same mesh in the same look and light takes them as
  // the painting before it left them.
  void Prepare(const TFineOptions& options, const TDraw3D& draw3d, const TFacetStore& facets,
               const TFacetPlaces& places, int32_t strip_length, int32_t threads, uint64_t mesh);
  // The places of the store's facets whose colours are asked for next (the
  // facets Prepare read, in any order), of which held are held.
  void Place(const TFacetPlaces& places, int32_t held);
  bool Smooth() const { return smooth_; }
  // Whether the last Prepare took the corners' colours as the one before it
  // left them.
  bool CornersWereKept() const { return corners_were_kept_; }
  // The flat colour of the store's facet i, seen from the front or the back;
  // shaded is the designed shading's colour of it.
  TRgb FacetColour(int32_t i, const TFacet& facet, bool front, TRgb shaded) const;
  // The smooth colours at the facet's corners K0 to K3; a corner whose
  // normal is unknown (the cells around it collapse) takes the facet's flat
  // colour.
  std::array<TLevels, 4> CornerColours(int32_t i, const TFacet& facet, bool front,
                                       TRgb shaded) const;
  // Asks for the smooth colours at facet i's corners ahead of CornerColours,
  // when there are any: a painting in depth order reads them at random.
  void Prefetch(int32_t i) const;

 private:
  // Whether what the corners were worked out from last is what a Prepare
  // with these would work them out from.
  bool Keeps(const TFineOptions& options, const TPoint3D& light, int32_t strip_length,
             uint64_t mesh) const;
  // The corners of the grid that facet i has, K0 to K3; false for the ribbon.
  bool FacetCorners(int32_t i, std::array<int32_t, 4>& corners) const;
  // The corners of the grid of the facet at place p.
  std::array<int32_t, 4> CornersOfPlace(int32_t p) const;
  // The base colour of a side at a place t of the palette.
  TLevels Base(bool front, float t) const;

  TFineOptions options_;
  bool smooth_ = false;
  TPoint3D light_;  // toward the light
  TLevels front_, back_;
  float dark_ = 1.0F;  // the back colour's brightness over the front's
  TFacetPlaces places_;
  int32_t held_ = 0;
  int32_t strip_length_ = 1;
  // The mesh the corners were worked out for, 0 when they are not to be
  // kept (never worked out whole, or not from a kept mesh).
  uint64_t mesh_ = 0;
  bool corners_were_kept_ = false;
  // The side of the surface at a corner that the light falls on.
  enum class TLitSide : uint8_t { Neither, Front, Back };
  // The smooth colour at a corner of the side the light falls on (Red < 0:
  // no normal) and that side, the other side black; one read for the
  // painting. Each is written by the worker that works the corner out (a
  // vector of them grows without writing any).
  struct TCornerLevels {
    float Red, Green, Blue;
    TLitSide Side;
  };
  template <class T>
  using TBuffer = std::vector<T, THugePageAllocator<T>>;
  // At each corner of the grid, (strips + 1) x (strip_length + 1), row by
  // row: its place in the palette and its smooth colour.
  TBuffer<float> corner_t_;
  TBuffer<TCornerLevels> corner_lit_;
};

}  // namespace quorvane
