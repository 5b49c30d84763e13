#include "core/painting.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/checked.h"
#include "core/draw3d.h"
#include "core/facets.h"
#include "core/triangle_sink.h"

namespace quorvane {

TFacetShader::TFacetShader(const TDraw3D& draw3d) : draw3d_(draw3d), light_(draw3d.LightDir) {
  try {
    light_.Length();
  } catch (const FloatFault&) {
    // Left to each facet, in its place among the facet's steps.
  }
}

TRgb TFacetShader::Shade(const TFacet& facet, bool* front_seen) {
  const auto& k = facet.Corners;
  // The normal from corners 0, 1 and 2: (K2 - K1) x (K0 - K1).
  const TPoint3D u = VecFromTo(k[1], k[2]);
  const TPoint3D v = VecFromTo(k[1], k[0]);
  TMeasuredVector n(Cross(u, v));
  TMeasuredVector to_eye(VecFromTo(k[1], draw3d_.Eye));
  const bool front = CosAngle(to_eye, n) > 0.0;  // a cosine of 0 counts as the back
  if (front_seen) *front_seen = front;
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

namespace {

// A facet as its painting needs it: its colour and its corners in the
// picture.
struct TFacetInPicture {
  TRgb Colour;
  std::array<TProjectedCorner, 4> Corners;
};

// Shades and projects up to count facets from index from downward into out,
// and returns how many; it stops before a facet at which a step faults.
// Nothing of the drawing changes, so the facet that faulted can be painted
// again step by step and fault at the same step.
int32_t WorkOutFacets(TFacetShader& shader, const TDraw3D& v, const TFacetStore& facets,
                      int32_t from, int32_t count, TFacetInPicture* out) {
  int32_t done = 0;
  TFacet aside;
  try {
    for (; done < count; ++done) {
      const TFacet& f = facets.Read(from - done, aside);
      const auto& k = f.Corners;
      TFacetInPicture& p = out[done];
      p.Colour = shader.Shade(f);
      const auto [c0, c1, c2] = v.ProjectTriangle(k[0], k[1], k[2]);
      p.Corners = {c0, c1, c2, v.ProjectCorner(k[3])};
    }
  } catch (const FloatFault&) {
    // The caller paints this facet step by step.
  }
  return done;
}

}  // namespace

void PaintFacets(TDraw3D& v, const TFacetStore& facets, int32_t last, TDrawStats& stats,
                 ITriangleSink* const sink) {
  ++stats.Paintings;
  if (sink) sink->BeginPainting(2 * (static_cast<int64_t>(last) + 1));
  TPaintedTriangle t;
  auto fill = [&](const TProjectedCorner& a, const TProjectedCorner& b, const TProjectedCorner& c) {
    const bool painted = v.FillTriangle(a.Pixel, b.Pixel, c.Pixel, t.Colour);
    ++stats.Triangles;
    stats.Filled += painted ? 1 : 0;
    if (!sink) return;
    t.Corners = {a.At, b.At, c.At};
    t.Filled = painted;
    sink->Painted(t);
  };
  TFacetShader shader(v);
  // Each facet gives the triangles (K0, K1, K2) and (K2, K3, K0). The second
  // shares two corners with the first, whose steps have run without a fault
  // and would give the same values again, so only K3 is projected for it:
  // its first fault is the one the second triangle raises.
  //
  // Shading and projecting change nothing but their results, so a batch of
  // facets is worked out before its triangles are filled; the processor then
  // overlaps the facets' long chains of dependent steps. A facet whose steps
  // fault is painted step by step after the fills before it, so its fault
  // arises where it arises when every facet is painted in turn.
  constexpr int32_t kBatch = 64;
  std::array<TFacetInPicture, kBatch> batch;
  // Far to near: after the sort the farthest facet is at index last.
  for (int32_t i = last; i >= 0;) {
    const int32_t count = std::min(kBatch, i + 1);
    const int32_t done = WorkOutFacets(shader, v, facets, i, count, batch.data());
    for (int32_t b = 0; b < done; ++b) {
      const auto& c = batch[b].Corners;
      t.Colour = batch[b].Colour;
      fill(c[0], c[1], c[2]);
      fill(c[2], c[3], c[0]);
    }
    i -= done;
    if (done == count) continue;
    TFacet aside;
    const TFacet& f = facets.Read(i, aside);
    const auto& k = f.Corners;
    t.Colour = InFaultStep(TFaultStep::Shading, [&] { return shader.Shade(f); });
    const auto [c0, c1, c2] =
        InFaultStep(TFaultStep::Projecting, [&] { return v.ProjectTriangle(k[0], k[1], k[2]); });
    fill(c0, c1, c2);
    fill(c2, InFaultStep(TFaultStep::Projecting, [&] { return v.ProjectCorner(k[3]); }), c0);
    --i;  // not reached: the facet faults
  }
}

void RefillFacets(TDraw3D& v, const TFacetStore& facets, int32_t last, ITriangleSink* sink) {
  TDrawStats uncounted;
  PaintFacets(v, facets, last, uncounted, sink);
}

int64_t TrianglesInPicture(const TDraw3D& v, const TFacetStore& facets, int32_t first,
                           int32_t last) {
  int64_t in_picture = 0;
  TFacetShader shader(v);
  TFacet aside;
  for (int32_t i = first; i <= last; ++i) {
    const TFacet& f = facets.Read(i, aside);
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

void CountPainting(TDrawStats& stats, int32_t last, int64_t in_picture) {
  ++stats.Paintings;
  stats.Triangles += 2 * (static_cast<int64_t>(last) + 1);
  stats.Filled += in_picture;
}

}  // namespace quorvane
