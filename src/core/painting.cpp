#include "painting.h"

#include <cmath>

#include "draw3d.h"
#include "drawing.h"
#include "runtime.h"

namespace quorvane {

void ShadeFacet(TDraw3D& draw3d, const TFacet& facet) {
  const auto& k = facet.Corners;
  // The normal from corners 0, 1 and 2: (K2 - K1) x (K0 - K1).
  TPoint3D u, v, n, to_eye;
  VecSub(k[1], k[2], u);
  VecSub(k[1], k[0], v);
  Cross(u, v, n);
  VecSub(k[1], draw3d.Eye, to_eye);
  const bool front = CosAngle(to_eye, n) > 0.0;  // a cosine of 0 counts as the back
  const TRgb colour = front ? FrontFaceColor : BackFaceColor;
  const double cl = CosAngle(draw3d.LightDir, n);
  if ((cl > 0.0 && front) || (cl < 0.0 && !front)) {
    // The light falls on the side the eye sees: scale by |cl|, truncated.
    const double a = std::fabs(cl);
    draw3d.FaceRed = static_cast<uint8_t>(TruncToInt32(FMul(a, colour.red)));
    draw3d.FaceGreen = static_cast<uint8_t>(TruncToInt32(FMul(a, colour.green)));
    draw3d.FaceBlue = static_cast<uint8_t>(TruncToInt32(FMul(a, colour.blue)));
  } else {
    draw3d.FaceRed = draw3d.FaceGreen = draw3d.FaceBlue = 0;
  }
}

void PaintFacets(TDrawing& d, int32_t last) {
  TDraw3D& v = d.Draw3D;
  ++d.Stats.Paintings;
  // Far to near: after the sort the farthest facet is at index last.
  for (int32_t i = last; i >= 0; --i) {
    const TFacet& f = d.Facets[i];
    ShadeFacet(v, f);
    const auto& k = f.Corners;
    const bool first = v.DrawFacetTriangle(k[0], k[1], k[2], v.FaceRed, v.FaceGreen, v.FaceBlue);
    ++d.Stats.Triangles;
    d.Stats.Filled += first ? 1 : 0;
    const bool second = v.DrawFacetTriangle(k[2], k[3], k[0], v.FaceRed, v.FaceGreen, v.FaceBlue);
    ++d.Stats.Triangles;
    d.Stats.Filled += second ? 1 : 0;
  }
}

void RefillFacets(TDrawing& d, int32_t last) {
  const TDrawStats counted = d.Stats;
  PaintFacets(d, last);
  d.Stats = counted;
}

int64_t TrianglesInPicture(TDrawing& d, int32_t first, int32_t last) {
  TDraw3D& v = d.Draw3D;
  int64_t in_picture = 0;
  for (int32_t i = first; i <= last; ++i) {
    const TFacet& f = d.Facets[i];
    ShadeFacet(v, f);
    const auto& k = f.Corners;
    TPixelPoint p1, p2, p3;
    v.ProjectFacetTriangle(k[0], k[1], k[2], p1, p2, p3);
    in_picture += v.TriangleInPicture(p1, p2, p3) ? 1 : 0;
    v.ProjectFacetTriangle(k[2], k[3], k[0], p1, p2, p3);
    in_picture += v.TriangleInPicture(p1, p2, p3) ? 1 : 0;
  }
  return in_picture;
}

void CountPainting(TDrawing& d, int32_t last, int64_t in_picture) {
  ++d.Stats.Paintings;
  d.Stats.Triangles += 2 * (static_cast<int64_t>(last) + 1);
  d.Stats.Filled += in_picture;
  // The painting ends with facet 0, whose colour stays current.
  if (last >= 0) ShadeFacet(d.Draw3D, d.Facets[0]);
}

}  // namespace quorvane
