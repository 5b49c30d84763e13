#include "painting.h"

#include <cmath>

#include "draw3d.h"
#include "drawing.h"
#include "runtime.h"
#include "triangle_sink.h"

namespace quorvane {

TFacetShader::TFacetShader(const TDraw3D& draw3d) : draw3d_(draw3d), light_(draw3d.LightDir) {
  try {
    light_.Length();
  } catch (const FloatFault&) {
    // Left to each facet, in its place among the facet's steps.
  }
}

TRgb TFacetShader::Shade(const TFacet& facet) {
  const auto& k = facet.Corners;
  // The normal from corners 0, 1 and 2: (K2 - K1) x (K0 - K1).
  const TPoint3D u = VecFromTo(k[1], k[2]);
  const TPoint3D v = VecFromTo(k[1], k[0]);
  TMeasuredVector n(Cross(u, v));
  TMeasuredVector to_eye(VecFromTo(k[1], draw3d_.Eye));
  const bool front = CosAngle(to_eye, n) > 0.0;  // a cosine of 0 counts as the back
  const TRgb colour = front ? FrontFaceColor : BackFaceColor;
  const double cl = CosAngle(light_, n);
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

TRgb ShadeFacet(const TDraw3D& draw3d, const TFacet& facet) {
  return TFacetShader(draw3d).Shade(facet);
}

void PaintFacets(TDrawing& d, int32_t last) {
  TDraw3D& v = d.Draw3D;
  ++d.Stats.Paintings;
  ITriangleSink* const sink = d.Sink;
  if (sink) sink->BeginPainting(2 * (static_cast<int64_t>(last) + 1));
  TPaintedTriangle t;
  auto fill = [&](const TProjectedCorner& a, const TProjectedCorner& b, const TProjectedCorner& c) {
    const bool painted = v.FillTriangle(a.Pixel, b.Pixel, c.Pixel, t.Colour);
    ++d.Stats.Triangles;
    d.Stats.Filled += painted ? 1 : 0;
    if (!sink) return;
    t.Corners = {a.At, b.At, c.At};
    t.Filled = painted;
    sink->Painted(t);
  };
  TFacetShader shader(v);
  // Far to near: after the sort the farthest facet is at index last.
  for (int32_t i = last; i >= 0; --i) {
    const TFacet& f = d.Facets[i];
    t.Colour = shader.Shade(f);
    const auto& k = f.Corners;
    // The triangles (K0, K1, K2) and (K2, K3, K0). The second shares two
    // corners with the first, whose steps have just run without a fault and
    // would give the same values again, so only K3 is projected for it: its
    // first fault is the one the second triangle raises.
    const auto [c0, c1, c2] = v.ProjectTriangle(k[0], k[1], k[2]);
    fill(c0, c1, c2);
    const TProjectedCorner c3 = v.ProjectCorner(k[3]);
    fill(c2, c3, c0);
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
  TFacetShader shader(v);
  for (int32_t i = first; i <= last; ++i) {
    const TFacet& f = d.Facets[i];
    shader.Shade(f);  // for the faults it raises; the colour is not needed
    const auto& k = f.Corners;
    // The two triangles as PaintFacets projects them.
    const auto [c0, c1, c2] = v.ProjectTriangle(k[0], k[1], k[2]);
    in_picture += v.TriangleInPicture(c0.Pixel, c1.Pixel, c2.Pixel) ? 1 : 0;
    const TProjectedCorner c3 = v.ProjectCorner(k[3]);
    in_picture += v.TriangleInPicture(c2.Pixel, c3.Pixel, c0.Pixel) ? 1 : 0;
  }
  return in_picture;
}

void CountPainting(TDrawing& d, int32_t last, int64_t in_picture) {
  ++d.Stats.Paintings;
  d.Stats.Triangles += 2 * (static_cast<int64_t>(last) + 1);
  d.Stats.Filled += in_picture;
}

}  // namespace quorvane
