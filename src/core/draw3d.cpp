// A facet triangle carried from space into the picture: the camera's
// projection, then the raster's fill.
#include "draw3d.h"

#include "runtime.h"

namespace quorvane {

std::array<TPixelPoint, 3> TDraw3D::ProjectFacetTriangle(
    const TPoint3D& k1, const TPoint3D& k2, const TPoint3D& k3,
    std::array<TPicturePoint, 3>* corners) const {
  // All three corners into the plane first, then all three projected: a
  // fault comes from the first step that raises it, in this order.
  const TPoint3D q1 = CentralToPlane(k1);
  const TPoint3D q2 = CentralToPlane(k2);
  const TPoint3D q3 = CentralToPlane(k3);
  const TPlanePoint uv1 = Project(q1);
  const TPlanePoint uv2 = Project(q2);
  const TPlanePoint uv3 = Project(q3);
  // PixelX and PixelY step by step, keeping each value before its rounding:
  // the same checked operations in the same order, so the same fault.
  std::array<TPicturePoint, 3> local;
  std::array<TPicturePoint, 3>& c = corners ? *corners : local;
  const TPlanePoint* uv[3] = {&uv1, &uv2, &uv3};
  std::array<TPixelPoint, 3> p;
  for (int i = 0; i < 3; ++i) {
    c[i].x = PictureX(uv[i]->u);
    p[i].x = RoundToInt32(c[i].x);
    c[i].y = PictureY(uv[i]->v);
    p[i].y = RoundToInt32(c[i].y);
  }
  return p;
}

bool TDraw3D::DrawFacetTriangle(const TPoint3D& k1, const TPoint3D& k2, const TPoint3D& k3,
                                TRgb colour, std::array<TPicturePoint, 3>* corners) {
  const auto [p1, p2, p3] = ProjectFacetTriangle(k1, k2, k3, corners);
  return FillTriangle(p1, p2, p3, colour);
}

}  // namespace quorvane
