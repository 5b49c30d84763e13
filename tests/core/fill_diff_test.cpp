// The span fill against the marker fill it replaced (reference_raster.h):
// random sequences of triangles painted over one picture by each, the same
// answers and the same pixels after every triangle.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "core/draw3d.h"
#include "core/reference_raster.h"

namespace quorvane {
namespace {

struct Triangle {
  TPixelPoint a, b, c;
};

using Rng = std::mt19937;
using Shape = std::function<Triangle(Rng&, int32_t w, int32_t h)>;

int32_t Uniform(Rng& rng, int32_t lo, int32_t hi) {
  return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
}

// Corners anywhere near the picture, a few beyond each edge.
Triangle Anywhere(Rng& rng, int32_t w, int32_t h) {
  auto point = [&] { return TPixelPoint{Uniform(rng, -2, w + 1), Uniform(rng, -2, h + 1)}; };
  return {point(), point(), point()};
}

// Small triangles around a point, like the facets of a mesh.
Triangle Small(Rng& rng, int32_t w, int32_t h) {
  const TPixelPoint o{Uniform(rng, 0, w - 1), Uniform(rng, 0, h - 1)};
  auto near = [&] { return TPixelPoint{o.x + Uniform(rng, -6, 6), o.y + Uniform(rng, -6, 6)}; };
  return {o, near(), near()};
}

// The third corner on or next to the line through the other two: slivers
// whose rows hold one or two outline pixels.
Triangle Sliver(Rng& rng, int32_t w, int32_t h) {
  const TPixelPoint a{Uniform(rng, 0, w - 1), Uniform(rng, 0, h - 1)};
  const TPixelPoint b{Uniform(rng, 0, w - 1), Uniform(rng, 0, h - 1)};
  const int32_t k = Uniform(rng, 0, 8);
  const TPixelPoint c{a.x + (b.x - a.x) * k / 8 + Uniform(rng, -1, 1),
                      a.y + (b.y - a.y) * k / 8 + Uniform(rng, -1, 1)};
  return {a, b, c};
}

// Two or three corners equal: a line or a single pixel.
Triangle Degenerate(Rng& rng, int32_t w, int32_t h) {
  const TPixelPoint a{Uniform(rng, 0, w - 1), Uniform(rng, 0, h - 1)};
  const TPixelPoint b{Uniform(rng, 0, w - 1), Uniform(rng, 0, h - 1)};
  switch (Uniform(rng, 0, 3)) {
    case 0:
      return {a, a, a};
    case 1:
      return {a, a, b};
    case 2:
      return {a, b, a};
    default:
      return {b, a, a};
  }
}

TRgb AnyColourButTheMarker(Rng& rng) {
  for (;;) {
    const TRgb c{static_cast<uint8_t>(Uniform(rng, 0, 255)),
                 static_cast<uint8_t>(Uniform(rng, 0, 255)),
                 static_cast<uint8_t>(Uniform(rng, 0, 255))};
    if (!(c == MarkerColor)) return c;
  }
}

TDraw3D Cleared(int32_t w, int32_t h) {
  TDraw3D v;
  v.SetPictureSize(w, h);
  v.ClearPicture(Background);
  return v;
}

bool HasMarkerPixel(const TPicture& p) {
  for (int32_t y = 0; y < p.Height(); ++y)
    for (int32_t x = 0; x < p.Width(); ++x)
      if (test::IsMarkerPixel(p, x, y)) return true;
  return false;
}

struct DiffCase {
  int32_t width, height;
  Shape shape;
  int triangles;
  uint32_t seed;
  const char* why;
};

TEST(FillTriangleDiff, SpanFillPaintsWhatTheMarkerFillPaints) {
  const DiffCase cases[] = {
      {40, 30, Anywhere, 3000, 1, "corners on and beyond every edge, many rejected"},
      {40, 30, Small, 3000, 2, "small facets over one another"},
      {40, 30, Sliver, 3000, 3, "slivers: one or two outline pixels a row"},
      {40, 30, Degenerate, 1000, 4, "lines and single pixels"},
      {500, 600, Anywhere, 300, 5, "the program's picture, large triangles"},
      {500, 600, Small, 2000, 6, "the program's picture, mesh-sized triangles"},
      {24, 2600, Anywhere, 200, 7, "taller than the fill's band of 1024 rows"},
      {24, 2600, Sliver, 200, 8, "tall slivers across band edges"},
      {1, 1, Degenerate, 50, 9, "a one-pixel picture"},
  };
  for (const DiffCase& c : cases) {
    Rng rng(c.seed);
    TDraw3D span = Cleared(c.width, c.height);
    TDraw3D marker = Cleared(c.width, c.height);
    int filled = 0;
    for (int i = 0; i < c.triangles; ++i) {
      const Triangle t = c.shape(rng, c.width, c.height);
      const TRgb colour = AnyColourButTheMarker(rng);
      const bool a = span.FillTriangle(t.a, t.b, t.c, colour);
      const bool b = test::ReferenceFillTriangle(marker, t.a, t.b, t.c, colour);
      const std::string where = std::string(c.why) + ", triangle " + std::to_string(i) + " (" +
                                std::to_string(t.a.x) + "," + std::to_string(t.a.y) + ") (" +
                                std::to_string(t.b.x) + "," + std::to_string(t.b.y) + ") (" +
                                std::to_string(t.c.x) + "," + std::to_string(t.c.y) + ")";
      ASSERT_EQ(a, b) << where;
      ASSERT_TRUE(span.Picture == marker.Picture) << where;
      filled += a;
    }
    // The span fill is exact only because the marker fill never leaves a
    // marker pixel behind; check that premise too, and that the case drew.
    EXPECT_FALSE(HasMarkerPixel(marker.Picture)) << c.why;
    EXPECT_GT(filled, 0) << c.why;
  }
}

}  // namespace
}  // namespace quorvane
