#include "painting.h"

#include <cmath>

#include "draw3d.h"
#include "drawing.h"
#include "runtime.h"
#include "triangle_sink.h"

namespace quorvane {

TRgb ShadeFacet(const TDraw3D& draw3d, const TFacet& facet) {
  const auto& k = facet.Corners;
  // The normal from corners 0, 1 and 2: (K2 - K1) x (K0 - K1).
  const TPoint3D u = VecFromTo(k[1], k[2]);
  const TPoint3D v = VecFromTo(k[1], k[0]);
  const TPoint3D n = Cross(u, v);
  const TPoint3D to_eye = VecFromTo(k[1], draw3d.Eye);
  const bool front = CosAngle(to_eye, n) > 0.0;  // a cosine of 0 counts as the back
  const TRgb colour = front ? FrontFaceColor : BackFaceColor;
  const double cl = CosAngle(draw3d.LightDir, n);
  if ((cl > 0.0 && front) || (cl < 0.0 && !front)) {
    // The light falls on the side the eye sees: scale by |cl|, truncated.
    const double a = std::fabs(cl);
    const uint8_t red = static_cast<uint8_t>(TruncToInt32(FMul(a, colour.red)));
    const uint8_t green = static_cast<uint8_t>(TruncToInt32(FMul(a, colour.green)));
    const uint8_t blue = static_cast<uint8_t>(TruncToInt32(FMul(a, colour.blue)));
    return TRgb{red, green, blue};
  }
  return TRgb{0, 0, 0};
}

void PaintFacets(TDrawing& d, int32_t last) {
  TDraw3D& v = d.Draw3D;
  ++d.Stats.Paintings;
  ITriangleSink* const sink = d.Sink;
  if (sink) sink->BeginPainting(2 * (static_cast<int64_t>(last) + 1));
  TPaintedTriangle t;
  auto* const corners = sink ? &t.Corners : nullptr;
  auto filled = [&](bool painted) {
    ++d.Stats.Triangles;
    d.Stats.Filled += painted ? 1 : 0;
    if (!sink) return;
    t.Filled = painted;
    sink->Painted(t);
  };
  // Far to near: after the sort the farthest facet is at index last.
  for (int32_t i = last; i >= 0; --i) {
    const TFacet& f = d.Facets[i];
    const TRgb colour = ShadeFacet(v, f);
    const auto& k = f.Corners;
    t.Colour = colour;
    filled(v.DrawFacetTriangle(k[0], k[1], k[2], colour, corners));
    filled(v.DrawFacetTriangle(k[2], k[3], k[0], colour, corners));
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
    ShadeFacet(v, f);  // for the faults it raises; the colour is not needed
    const auto& k = f.Corners;
    const auto [p1, p2, p3] = v.ProjectFacetTriangle(k[0], k[1], k[2]);
    in_picture += v.TriangleInPicture(p1, p2, p3) ? 1 : 0;
    const auto [q1, q2, q3] = v.ProjectFacetTriangle(k[2], k[3], k[0]);
    in_picture += v.TriangleInPicture(q1, q2, q3) ? 1 : 0;
  }
  return in_picture;
}

void CountPainting(TDrawing& d, int32_t last, int64_t in_picture) {
  ++d.Stats.Paintings;
  d.Stats.Triangles += 2 * (static_cast<int64_t>(last) + 1);
  d.Stats.Filled += in_picture;
}

}  // namespace quorvane
