// Flat shading of a facet and the painting of the sorted store.
#pragma once

#include <cstdint>

#include "core/draw_stats.h"
#include "core/geometry.h"
#include "core/picture.h"

namespace quorvane {

class ITriangleSink;
class TDraw3D;
class TFacetStore;
struct TFacet;

inline constexpr TRgb FrontFaceColor{143, 235, 255};
inline constexpr TRgb BackFaceColor{255, 188, 112};

// The facet's colour seen from draw3d's eye: the front or back colour by the
// side the eye sees, scaled by the light's cosine when the light falls on
// that side, black otherwise.
TRgb ShadeFacet(const TDraw3D& draw3d, const TFacet& facet);

// ShadeFacet for the facets of one painting in turn: the light's length,
// the same for all of them, is worked out once (unless working it out
// faults; then each facet raises the fault where ShadeFacet raises it).
class TFacetShader {
 public:
  explicit TFacetShader(const TDraw3D& draw3d);
  // The colour; front, when given, is set to whether the eye sees the
  // front side.
  TRgb Shade(const TFacet& facet, bool* front = nullptr);

 private:
  const TDraw3D& draw3d_;
  TMeasuredVector light_;
};
// Shades and paints facets last down to 0 into draw3d's picture, each as the
// triangles (K0, K1, K2) and (K2, K3, K0), counting the painting and its
// triangles in stats and handing each triangle to the sink when there is one.
void PaintFacets(TDraw3D& draw3d, const TFacetStore& facets, int32_t last, TDrawStats& stats,
                 ITriangleSink* sink);

// For a build-up whose frames nobody looks at (see BuildUp):
// The painting of facets last down to 0 once more, uncounted: the same
// pixels as when PaintFacets ran on them.
void RefillFacets(TDraw3D& draw3d, const TFacetStore& facets, int32_t last, ITriangleSink* sink);
// Shades facets first to last and projects their triangles as the painting
// does, raising the same faults, but fills and counts nothing; returns how
// many of the triangles lie in the picture.
int64_t TrianglesInPicture(const TDraw3D& draw3d, const TFacetStore& facets, int32_t first,
                           int32_t last);
// Counts a painting of facets last down to 0 as PaintFacets would, without
// filling it: in_picture of its triangles lie in the picture, and none of
// its facets faults.
void CountPainting(TDrawStats& stats, int32_t last, int64_t in_picture);

}  // namespace quorvane
