// A facet triangle carried from space into the picture: the camera's
// projection, then the raster's fill.
#include "draw3d.h"

namespace quorvane {

std::array<TPixelPoint, 3> TDraw3D::ProjectFacetTriangle(const TPoint3D& k1, const TPoint3D& k2,
                                                         const TPoint3D& k3) const {
  // All three corners into the plane first, then all three projected: a
  // fault comes from the first step that raises it, in this order.
  const TPoint3D q1 = CentralToPlane(k1);
  const TPoint3D q2 = CentralToPlane(k2);
  const TPoint3D q3 = CentralToPlane(k3);
  const TPlanePoint uv1 = Project(q1);
  const TPlanePoint uv2 = Project(q2);
  const TPlanePoint uv3 = Project(q3);
  return {TPixelPoint{PixelX(uv1.u), PixelY(uv1.v)}, TPixelPoint{PixelX(uv2.u), PixelY(uv2.v)},
          TPixelPoint{PixelX(uv3.u), PixelY(uv3.v)}};
}

bool TDraw3D::DrawFacetTriangle(const TPoint3D& k1, const TPoint3D& k2, const TPoint3D& k3,
                                TRgb colour) {
  const auto [p1, p2, p3] = ProjectFacetTriangle(k1, k2, k3);
  return FillTriangle(p1, p2, p3, colour);
}

}  // namespace quorvane
