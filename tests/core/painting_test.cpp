// Flat shading: front and back colours, the light's scaling, the black
// cases, and the colours of the default scene.
#include "core/painting.h"

#include <gtest/gtest.h>

#include "core/draw3d.h"
#include "core/drawing.h"
#include "core/facets.h"
#include "core/test_support.h"

namespace quorvane {
namespace {

// A facet whose normal (K2 - K1) x (K0 - K1) is (0, 0, 1): K1 at the
// origin, K2 on the x axis, K0 on the y axis.
TFacet FlatFacet() {
  TFacet f;
  f.Corners = {TPoint3D{0, 1, 0}, TPoint3D{0, 0, 0}, TPoint3D{1, 0, 0}, TPoint3D{1, 1, 0}};
  return f;
}

TRgb Shade(const TFacet& facet, TPoint3D eye, double light_alfa, double light_beta) {
  TDraw3D v;
  v.Eye = eye;
  v.LightDir = AnglesToVector(light_alfa, light_beta);
  return ShadeFacet(v, facet);
}

TEST(Shading, ColourBySideAndLight) {
  const TPoint3D above{0, 0, 10}, below{0, 0, -10}, in_plane{5, 5, 0};
  const struct {
    TPoint3D eye;
    double alfa, beta;  // the light; its cosine with the normal is sin(beta)
    TRgb colour;
    const char* why;
  } cases[] = {
      // At the horizontal angle 4 the light's cosine comes out as exactly 0.5.
      {above, 4, 30, {71, 117, 127}, "front, light cosine 0.5: the front colour halved"},
      {below, 4, -30, {127, 94, 56}, "back, light cosine -0.5: the back colour halved"},
      {below, 0, -30, {127, 93, 55}, "back, light cosine just above -0.5: truncated"},
      {above, 0, 90, {143, 235, 255}, "front, light along the normal"},
      {above, 0, -30, {0, 0, 0}, "front, light from behind"},
      {below, 0, 30, {0, 0, 0}, "back, light on the front"},
      {above, 0, 0, {0, 0, 0}, "light in the facet's plane: cosine 0"},
      {in_plane, 0, 30, {0, 0, 0}, "viewing cosine 0 counts as the back; light on the front"},
      {in_plane, 4, -30, {127, 94, 56}, "viewing cosine 0, light on the back"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Shade(FlatFacet(), c.eye, c.alfa, c.beta), c.colour) << c.why;
}

TEST(Shading, DegenerateFacetIsBlack) {
  TFacet line;
  line.Corners = {TPoint3D{0, 0, 1}, TPoint3D{0, 0, 2}, TPoint3D{0, 0, 3}, TPoint3D{0, 0, 4}};
  EXPECT_EQ(Shade(line, {10, 10, 10}, 60, 30), (TRgb{0, 0, 0}));
}

// The shader of a painting gives every facet ShadeFacet's colour, and a
// light whose length overflows faults at every facet, not once.
TEST(Shading, TheShaderOfAPaintingAsShadeFacet) {
  TDraw3D v;
  v.Eye = {3, -4, 10};
  v.LightDir = AnglesToVector(60, 30);
  TFacetShader shader(v);
  TFacet f = FlatFacet();
  for (int i = 0; i < 20; ++i) {
    f.Corners[0].z = 0.25 * i - 2;
    f.Corners[2].x = 1 - 0.1 * i;
    EXPECT_EQ(shader.Shade(f), ShadeFacet(v, f)) << i;
  }
  v.LightDir = {1e200, 0, 0};
  TFacetShader faulting(v);
  EXPECT_EQ(test::FaultOf([&] { ShadeFacet(v, FlatFacet()); }), test::kOverflow);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(test::FaultOf([&] { faulting.Shade(FlatFacet()); }), test::kOverflow) << i;
}

TEST(Shading, DefaultSceneColours) {
  test::Fixture f;
  f.Redraw();
  // Every ribbon facet faces the eye with the light cosine 0.4330127.
  TFacet ribbon;
  ribbon.Corners = {TPoint3D{0.05, -0.05, -7}, TPoint3D{0.05, 0.05, -7},
                    TPoint3D{0.05, -0.05, -6.5}, TPoint3D{0.05, 0.05, -6.5}};
  EXPECT_NEAR(f.drawing.Draw3D().LightDir.x, 0.4330127, 1e-7);
  EXPECT_EQ(ShadeFacet(f.drawing.Draw3D(), ribbon), (TRgb{61, 101, 110}));
  // The mesh facet at (r, s) = (-7, 0): the eye sees its back, the light its
  // front.
  TFacet first;
  first.Corners = {TPoint3D{-0.656987, 0.753902, -3.6}, TPoint3D{-0.863280, 0.990628, -2.982269},
                   TPoint3D{-0.677619, 1.125801, -2.842269}, TPoint3D{-0.515692, 0.856774, -3.46}};
  const TPoint3D u = VecFromTo(first.Corners[1], first.Corners[2]);
  const TPoint3D v = VecFromTo(first.Corners[1], first.Corners[0]);
  const TPoint3D n = Cross(u, v);
  EXPECT_NEAR(n.x, -0.050360, 2e-6);
  EXPECT_NEAR(n.y, 0.143570, 2e-6);
  EXPECT_NEAR(n.z, -0.071836, 2e-6);
  EXPECT_EQ(ShadeFacet(f.drawing.Draw3D(), first), (TRgb{0, 0, 0}));
}

TEST(Shading, SurfaceOnTheZAxisIsPaintedBlack) {
  test::Fixture f;
  TPanelTexts panel;
  panel.EditRovX = "0";
  panel.EditRovY = "0";
  f.Redraw(panel);
  // Only the ribbon's colour and black can appear besides the background.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 500; ++x) {
      const TRgb c = f.drawing.Picture().Pixel(x, y);
      ASSERT_TRUE(c == Background || c == (TRgb{61, 101, 110}) || c == (TRgb{0, 0, 0}))
          << x << "," << y;
    }
}

// The painting works facets out in batches before it fills their triangles.
// A fault must still come after the fills of the facets before it, and after
// the facet's first triangle when only its K3 faults: the same picture, the
// same counts and the same fault as the facets painted one by one.
TEST(Painting, AFaultComesAfterTheFillsBeforeIt) {
  const struct {
    int32_t facet;
    int corner;
    bool huge;  // a far corner that overflows the shading; else the eye itself
    const char* why;
  } cases[] = {
      {1000, 3, false, "K3 at the eye: the second triangle's division by zero"},
      {1000, 1, false, "K1 at the eye: the first triangle's"},
      {1721, 0, false, "the first facet painted"},
      {0, 3, false, "the last facet painted"},
      {1658, 3, false, "the first facet of the second batch"},
      {1657, 2, false, "the last facet of the first batch"},
      {800, 2, true, "the shading overflows"},
  };
  for (const auto& c : cases) {
    test::Fixture f;
    f.Redraw();
    // The redraw's sorted facets, one of them moved.
    TFacetStore facets;
    for (const TFacet& facet : f.drawing.Facets()) facets.Append(facet);
    const int32_t last = facets.Size() - 1;
    const TDraw3D& drawn = f.drawing.Draw3D();
    facets[c.facet].Corners[c.corner] = c.huge ? TPoint3D{1e200, -1e200, 1e200} : drawn.Eye;

    TDraw3D one_by_one = drawn;
    one_by_one.ClearPicture(Background);
    int64_t triangles = 0, filled = 0;
    const std::string want = test::FaultOf([&] {
      for (int32_t i = last; i >= 0; --i) {
        const auto& k = facets[i].Corners;
        const TRgb colour = ShadeFacet(one_by_one, facets[i]);
        const auto [c0, c1, c2] = one_by_one.ProjectTriangle(k[0], k[1], k[2]);
        filled += one_by_one.FillTriangle(c0.Pixel, c1.Pixel, c2.Pixel, colour) ? 1 : 0;
        ++triangles;
        const TProjectedCorner c3 = one_by_one.ProjectCorner(k[3]);
        filled += one_by_one.FillTriangle(c2.Pixel, c3.Pixel, c0.Pixel, colour) ? 1 : 0;
        ++triangles;
      }
    });
    ASSERT_NE(want, "") << c.why;

    TDraw3D batched = drawn;
    batched.ClearPicture(Background);
    TDrawStats stats;
    EXPECT_EQ(test::FaultOf([&] { PaintFacets(batched, facets, last, stats, nullptr); }), want)
        << c.why;
    EXPECT_EQ(stats.Triangles, triangles) << c.why;
    EXPECT_EQ(stats.Filled, filled) << c.why;
    EXPECT_TRUE(batched.Picture == one_by_one.Picture) << c.why;
  }
}

}  // namespace
}  // namespace quorvane
