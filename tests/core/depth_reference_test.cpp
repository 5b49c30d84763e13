// The depth per pixel against a reference that knows nothing of the fill:
// for every pixel centre, a ray from the eye through it against every
// triangle of the drawing, the nearest hit giving the colour. The two agree
// on every pixel except where the reference itself cannot decide: where two
// hit surfaces lie within a stated tolerance of each other (sheets that
// coincide, facets that meet), or within a pixel and a half of the edge of a
// triangle as near, which the fill's rounded corners may cover. And ties
// between sheets that cover each other, or facets that meet, go by a fixed
// rule: no speckle, no lines along the edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "core/depth_buffer.h"
#include "core/drawing.h"
#include "core/fine_painting.h"
#include "core/painting.h"
#include "core/panel_fields.h"
#include "io/scene_file.h"
#include "test_support.h"

namespace quorvane {
namespace {

// Nearness of hits that differ by less than this part count as coinciding.
constexpr double kTolerance = 2e-3;
// Pixels this near a triangle's projected edge may be filled by it or not.
constexpr double kEdgePixels = 1.5;

struct TRayTriangle {
  std::array<TPoint3D, 3> K;
  std::array<TPicturePoint, 3> At;
  TRgb Colour;
};

double Det3(const TPoint3D& a, const TPoint3D& b, const TPoint3D& c) {
  return a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
         a.z * (b.x * c.y - b.y * c.x);
}

// The point of the picture plane that the pixel centre (x, y) shows: the
// plane point p with p . n = 0 whose projection is (u, v).
TPoint3D PlanePoint(const TDraw3D& v, double x, double y) {
  const double u = (x - v.ShiftX) / v.ScaleX;
  const double w = (v.ShiftY - y) / v.ScaleY;
  const TPoint3D row_u{v.AxisX.u, v.AxisY.u, v.AxisZ.u};
  const TPoint3D row_v{v.AxisX.v, v.AxisY.v, v.AxisZ.v};
  const TPoint3D& n = v.ViewNormal;
  // Cramer's rule on the rows (row_u, row_v, n) and the right side (u, w, 0).
  const TPoint3D c0{row_u.x, row_v.x, n.x}, c1{row_u.y, row_v.y, n.y}, c2{row_u.z, row_v.z, n.z};
  const TPoint3D rhs{u, w, 0.0};
  const double d = Det3(c0, c1, c2);
  return {Det3(rhs, c1, c2) / d, Det3(c0, rhs, c2) / d, Det3(c0, c1, rhs) / d};
}

// The nearness at which the ray from the eye toward p meets the triangle,
// if it does (Moeller and Trumbore).
std::optional<double> Hit(const TDraw3D& v, const TPoint3D& p, const TRayTriangle& t) {
  const TPoint3D& e = v.Eye;
  const TPoint3D dir{p.x - e.x, p.y - e.y, p.z - e.z};
  const TPoint3D e1{t.K[1].x - t.K[0].x, t.K[1].y - t.K[0].y, t.K[1].z - t.K[0].z};
  const TPoint3D e2{t.K[2].x - t.K[0].x, t.K[2].y - t.K[0].y, t.K[2].z - t.K[0].z};
  const auto cross = [](const TPoint3D& a, const TPoint3D& b) {
    return TPoint3D{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  };
  const auto dot = [](const TPoint3D& a, const TPoint3D& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
  };
  const TPoint3D h = cross(dir, e2);
  const double a = dot(e1, h);
  if (std::fabs(a) < 1e-300) return std::nullopt;
  const TPoint3D s{e.x - t.K[0].x, e.y - t.K[0].y, e.z - t.K[0].z};
  const double bu = dot(s, h) / a;
  if (bu < 0.0 || bu > 1.0) return std::nullopt;
  const TPoint3D q = cross(s, e1);
  const double bv = dot(dir, q) / a;
  if (bv < 0.0 || bu + bv > 1.0) return std::nullopt;
  const double along = dot(e2, q) / a;
  if (!(along > 0.0)) return std::nullopt;
  const TPoint3D at{e.x + along * dir.x, e.y + along * dir.y, e.z + along * dir.z};
  const double nearness = Nearness(v, at);
  if (!(nearness > 0.0)) return std::nullopt;
  return nearness;
}

// The distance in pixels from (x, y) to the triangle's projection; 0 inside.
double PixelsFrom(const TRayTriangle& t, double x, double y) {
  const auto side = [&](const TPicturePoint& a, const TPicturePoint& b) {
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
  };
  const double s0 = side(t.At[0], t.At[1]), s1 = side(t.At[1], t.At[2]),
               s2 = side(t.At[2], t.At[0]);
  if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return 0.0;
  double best = 1e300;
  for (int i = 0; i < 3; ++i) {
    const TPicturePoint a = t.At[i], b = t.At[(i + 1) % 3];
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double k =
        len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(x - (a.x + k * dx), y - (a.y + k * dy)));
  }
  return best;
}

struct TAgreement {
  int64_t Surface = 0;      // pixels where the reference sees a surface
  int64_t Agree = 0;        // pixels of the reference's colour
  int64_t Coinciding = 0;   // differing where two hits lie within the tolerance
  int64_t Edge = 0;         // differing beside the edge of a triangle as near
  int64_t Unexplained = 0;  // differing otherwise
};

// Draws the panel at the grid with a depth per pixel on a small picture and
// holds every pixel against the ray reference.
TAgreement CompareWithRays(const TPanelTexts& panel, int32_t grid_r, int32_t grid_s) {
  test::Fixture f;
  f.drawing.SetPictureSize(150, 180);
  TFineOptions fine;
  fine.GridR = grid_r;
  fine.GridS = grid_s;
  fine.Depth = TDepthMode::Pixel;
  fine.Threads = 2;
  f.drawing.SetFineOptions(fine);
  f.Redraw(panel);
  const TDraw3D& v = f.drawing.Draw3D();
  std::vector<TRayTriangle> triangles;
  for (int32_t i = 0; i < f.drawing.Facets().Size(); ++i) {
    const TFacet facet = f.drawing.Facets().Facet(i);
    const TRgb colour = ShadeFacet(v, facet);
    for (const std::array<int, 3> c : {std::array{0, 1, 2}, std::array{2, 3, 0}}) {
      const auto p =
          v.ProjectTriangle(facet.Corners[c[0]], facet.Corners[c[1]], facet.Corners[c[2]]);
      // The fill draws nothing of a triangle whose box leaves the picture.
      if (!v.TriangleInPicture(p[0].Pixel, p[1].Pixel, p[2].Pixel)) continue;
      triangles.push_back({{facet.Corners[c[0]], facet.Corners[c[1]], facet.Corners[c[2]]},
                           {p[0].At, p[1].At, p[2].At},
                           colour});
    }
  }
  TAgreement a;
  for (int32_t y = 0; y < v.ImageHeight; ++y)
    for (int32_t x = 0; x < v.ImageWidth; ++x) {
      const TPoint3D p = PlanePoint(v, x, y);
      double best = 0.0, second = 0.0;
      const TRayTriangle* nearest = nullptr;
      for (const TRayTriangle& t : triangles) {
        const std::optional<double> n = Hit(v, p, t);
        if (!n) continue;
        if (*n > best) {
          second = best;
          best = *n;
          nearest = &t;
        } else {
          second = std::max(second, *n);
        }
      }
      const TRgb shown = v.Picture.Pixel(x, y);
      const TRgb expected = nearest ? nearest->Colour : Background;
      if (nearest) ++a.Surface;
      if (shown == expected) {
        ++a.Agree;
      } else if (nearest && second >= best * (1.0 - kTolerance)) {
        ++a.Coinciding;
      } else if (std::any_of(triangles.begin(), triangles.end(), [&](const TRayTriangle& t) {
                   if (PixelsFrom(t, x, y) > kEdgePixels) return false;
                   const double near =
                       std::max({Nearness(v, t.K[0]), Nearness(v, t.K[1]), Nearness(v, t.K[2])});
                   return near >= best * (1.0 - kTolerance);
                 })) {
        ++a.Edge;
      } else {
        ++a.Unexplained;
      }
    }
  return a;
}

TPanelTexts Scene(const std::string& name) {
  TScene scene;
  std::string error;
  EXPECT_TRUE(ReadScene(std::string(QV_SCENES_DIR) + "/" + name + ".quorvane", scene, error))
      << error;
  return Windows1250Texts(scene.Texts);
}

TEST(DepthReference, EveryPixelAsTheNearestHitOfARay) {
  std::mt19937_64 rng(7);
  TAgreement total;
  for (const char* name : {"torus", "klein-bottle", "roman-surface", "sphere", "cross-cap"})
    for (int view = 0; view < 3; ++view) {
      TPanelTexts panel = Scene(name);
      panel.SpinEditAlfa = std::to_string(std::uniform_int_distribution<int>(0, 90)(rng));
      panel.SpinEditBeta = std::to_string(std::uniform_int_distribution<int>(0, 90)(rng));
      const int32_t grid_r = std::uniform_int_distribution<int32_t>(4, 16)(rng);
      const int32_t grid_s = std::uniform_int_distribution<int32_t>(3, 8)(rng);
      const TAgreement a = CompareWithRays(panel, grid_r, grid_s);
      SCOPED_TRACE(std::string(name) + " at " + panel.SpinEditAlfa + ", " + panel.SpinEditBeta);
      EXPECT_EQ(a.Unexplained, 0);
      // Most of the surface is decided by the rays alone.
      EXPECT_GT(a.Agree - (int64_t{150} * 180 - a.Surface), a.Surface / 2);
      total.Surface += a.Surface;
      total.Agree += a.Agree;
      total.Coinciding += a.Coinciding;
      total.Edge += a.Edge;
    }
  std::printf(
      "depth per pixel against rays: %lld surface pixels, %lld pixels agree; differing: "
      "%lld where two hits coincide within %g, %lld beside an edge as near\n",
      static_cast<long long>(total.Surface), static_cast<long long>(total.Agree),
      static_cast<long long>(total.Coinciding), kTolerance, static_cast<long long>(total.Edge));
}

// Which side a pixel shows: the front colour has more blue than red, the
// back colour more red than blue; 0 for the background, black and the rest.
int SideOf(TRgb c) {
  if (c == Background || (c.red < 40 && c.blue < 40)) return 0;
  return c.blue > c.red ? 1 : c.red > c.blue ? 2 : 0;
}

// The picture of the panel at the grid, without the ribbon, on 3 threads.
TPicture FinePicture(const TPanelTexts& panel, int32_t grid_r, int32_t grid_s, TDepthMode depth) {
  test::Fixture f;
  TFineOptions fine;
  fine.GridR = grid_r;
  fine.GridS = grid_s;
  fine.Axis = false;
  fine.Depth = depth;
  fine.Threads = 3;
  f.drawing.SetFineOptions(fine);
  f.Redraw(panel);
  return f.drawing.Picture();
}

// The part of the surface's pixels that show the back side.
double BackShare(const TPicture& p) {
  int64_t surface = 0, back = 0;
  for (int32_t y = 0; y < p.Height(); ++y)
    for (int32_t x = 0; x < p.Width(); ++x) {
      const int side = SideOf(p.Pixel(x, y));
      surface += side != 0;
      back += side == 2;
    }
  return surface > 0 ? double(back) / double(surface) : 0.0;
}

// The part of the pixels in which two pictures differ.
double DifferingShare(const TPicture& a, const TPicture& b) {
  int64_t n = 0;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
  return double(n) / (double(a.Width()) * a.Height());
}

// Where two sheets of a surface cover each other with opposite sides toward
// the eye, or two facets meet, their depths at a pixel differ only by
// rounding: a tie, which the side facing the eye wins, then the later in the
// painting order. Each of these pictures fails when ties are decided by the
// rounding (no tolerance at all, or no relative one), by chance, by the
// earlier triangle or by the later one alone.
TEST(DepthReference, TiesGoToTheSideFacingTheEyeThenToTheLaterFacet) {
  // The Roman surface meets every point twice, from (r, s) and (r + pi,
  // -s), with opposite sides toward the eye: the front shows everywhere.
  // Measured: 0.03 % of the surface's pixels show the back (along the
  // self-intersections); ties to the later facet alone 81 %, by chance 50 %,
  // strictly compared 44 %, to the earlier facet 19 %, within the relative
  // tolerance but not the change across a pixel 5.7 %.
  EXPECT_LT(BackShare(FinePicture(Scene("roman-surface"), 400, 100, TDepthMode::Pixel)), 0.005);
  // A plane met twice, by s and -s, seen face on: its nearness is the same
  // at every pixel, so only the relative tolerance makes the sheets equal
  // (at 0 the back shows on every pixel, by chance on half).
  TPanelTexts face_on;
  face_on.EditRovX = "r-0.5*s*s";
  face_on.EditRovY = "-r-0.5*s*s";
  face_on.EditRovZ = "0.70710678*s*s";
  face_on.EditR1 = "-6";
  face_on.EditR2 = "6";
  face_on.EditS1 = "-3";
  face_on.EditS2 = "3";
  face_on.SpinEditAlfa = "45";
  face_on.SpinEditBeta = "45";
  EXPECT_EQ(BackShare(FinePicture(face_on, 80, 20, TDepthMode::Pixel)), 0.0);
  // A sphere and a torus cover themselves once: where facets meet, a tie
  // goes to the later facet as in the sorted painting, so the two pictures
  // differ only along the outline and where the sort is wrong (0.07 % and
  // 0.13 % of the pixels); ties by the rounding, by chance or to the
  // earlier facet differ along the edges of the grid (6 to 18 %).
  for (const char* name : {"sphere", "torus"}) {
    const TPanelTexts panel = Scene(name);
    EXPECT_LT(DifferingShare(FinePicture(panel, 400, 100, TDepthMode::Pixel),
                             FinePicture(panel, 400, 100, TDepthMode::Sort)),
              0.003)
        << name;
  }
}

// A pixel keeps its side apart from its slope, whatever slope a triangle
// brings: a back painted with a slope of -0 or a NaN whose sign is set (as
// inf - inf gives) still yields a tie to a later back, and a front with any
// of them still keeps it from one.
TEST(DepthBuffer, ThePixelsSideHoldsForEverySlope) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const double slope : {0.0, -0.0, nan, -nan, inf, 0.25}) {
    TDepthBuffer depth;
    depth.Reset(2, 1);
    ASSERT_TRUE(depth.Take(0, 0, 0.5, slope, false)) << slope;
    EXPECT_TRUE(depth.Take(0, 0, 0.5, 0.0, false)) << "a back's tie with a back, slope " << slope;
    ASSERT_TRUE(depth.Take(1, 0, 0.5, slope, true)) << slope;
    EXPECT_FALSE(depth.Take(1, 0, 0.5, 0.0, false)) << "a back's tie with a front, slope " << slope;
    EXPECT_TRUE(depth.Take(1, 0, 0.5, 0.0, true)) << "a front's tie with a front, slope " << slope;
  }
}

}  // namespace
}  // namespace quorvane
