// A facet's corners carried from space into the picture: the camera's
// projection, then the raster's mapping.
#include "core/draw3d.h"

#include "core/checked.h"

namespace quorvane {

namespace {

// PixelX and PixelY step by step, keeping each value before its rounding:
// the same checked operations in the same order, so the same fault.
[[gnu::always_inline]] inline TProjectedCorner ToPicture(const TRaster& raster,
                                                         const TPlanePoint& uv) {
  TProjectedCorner c;
  c.At.x = raster.PictureX(uv.u);
  c.Pixel.x = RoundToInt32(c.At.x);
  c.At.y = raster.PictureY(uv.v);
  c.Pixel.y = RoundToInt32(c.At.y);
  return c;
}

}  // namespace

std::array<TProjectedCorner, 3> TDraw3D::ProjectTriangle(const TPoint3D& k1, const TPoint3D& k2,
                                                         const TPoint3D& k3) const {
  const TPoint3D q1 = CentralToPlane(k1);
  const TPoint3D q2 = CentralToPlane(k2);
  const TPoint3D q3 = CentralToPlane(k3);
  const TPlanePoint uv1 = Project(q1);
  const TPlanePoint uv2 = Project(q2);
  const TPlanePoint uv3 = Project(q3);
  return {ToPicture(*this, uv1), ToPicture(*this, uv2), ToPicture(*this, uv3)};
}

TProjectedCorner TDraw3D::ProjectCorner(const TPoint3D& k) const {
  return ToPicture(*this, Project(CentralToPlane(k)));
}

}  // namespace quorvane
