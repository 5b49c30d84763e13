// The two drawing roads end to end: what they make, count and show, their
// pictures pixel for pixel, and the faults that end them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <tuple>

#include "core/painting.h"
#include "core/test_support.h"
#include "io/picture_io.h"
#include "support/picture_read.h"

namespace quorvane {
namespace {

using test::Fixture;

TEST(FullRedraw, DefaultsMakePaintAndShowOnce) {
  Fixture f;
  f.Redraw();
  // One ribbon and 81 strips of 21 facets each: 82 * 21 = 1722, and two triangles a facet.
  EXPECT_EQ(f.drawing.Facets().Size(), 1722);
  EXPECT_EQ(f.drawing.Stats().Triangles, 3444);
  EXPECT_EQ(f.drawing.Stats().Frames, 1);
  EXPECT_EQ(f.drawing.Stats().Sorts, 1);
  EXPECT_EQ(f.drawing.Stats().Paintings, 1);
  EXPECT_EQ(f.drawing.Stats().Repaints, 1);
  EXPECT_EQ(f.window.calls, (std::vector<std::string>{"show", "repaint"}));
  for (int32_t i = 1; i < f.drawing.Facets().Size(); ++i)
    ASSERT_LE(f.drawing.Facets()[i - 1].Depth, f.drawing.Facets()[i].Depth)
        << "sorted, nearest first";
}

TEST(BuildUp, DefaultsFramesStripsAndThePause) {
  Fixture f;
  std::vector<int32_t> counts_at_repaint;
  f.window.on_repaint = [&] { counts_at_repaint.push_back(f.drawing.Facets().Size()); };
  f.BuildUp();
  EXPECT_EQ(f.drawing.Stats().Frames, 81);
  // One strip in the first frame and two in each of the 80 others: 1 + 2 * 80 = 161. There is a
  // sort and a painting for every strip, but one repaint a frame. The facets are 21 + 161 * 21 =
  // 3402.
  EXPECT_EQ(f.drawing.Stats().Strips, 161);
  EXPECT_EQ(f.drawing.Stats().Sorts, 161);
  EXPECT_EQ(f.drawing.Stats().Paintings, 161);
  EXPECT_EQ(f.drawing.Stats().Repaints, 81);
  EXPECT_EQ(f.drawing.Facets().Size(), 3402);
  std::vector<std::string> expected_calls{"show", "repaint", "pause 3000"};
  for (int k = 0; k < 80; ++k) expected_calls.push_back("repaint");
  EXPECT_EQ(f.window.calls, expected_calls) << "one pause, after the first frame only";
  // The first frame holds the ribbon and one strip; every later one two more.
  ASSERT_EQ(counts_at_repaint.size(), 81u);
  for (std::size_t k = 0; k < counts_at_repaint.size(); ++k)
    EXPECT_EQ(counts_at_repaint[k], 21 + 21 * (2 * static_cast<int32_t>(k) + 1)) << k;
}

using CornerKey = std::tuple<double, double, double, double, double, double>;

// Counts the facets by two opposite corners, compared exactly, without a tolerance; the order the
// sort left them in does not matter.
std::map<CornerKey, int> FacetMultiset(const Fixture& f) {
  std::map<CornerKey, int> out;
  for (int32_t i = 0; i < f.drawing.Facets().Size(); ++i) {
    const auto& c = f.drawing.Facets()[i].Corners;
    ++out[{c[0].x, c[0].y, c[0].z, c[2].x, c[2].y, c[2].z}];
  }
  return out;
}

TEST(BuildUp, RepeatsEveryStripOfTheFullRedrawButTheLast) {
  Fixture full, built;
  full.Redraw();
  built.BuildUp();
  const auto once = FacetMultiset(full);
  const auto twice = FacetMultiset(built);
  // As many keys as facets: the two corners are enough to tell the facets apart.
  ASSERT_EQ(once.size(), 1722u);
  ASSERT_EQ(twice.size(), once.size()) << "the same facets, exactly";
  int singles = 0;
  for (const auto& [key, n] : once) {
    ASSERT_EQ(n, 1);
    // The call to at throws if the build-up lacks the facet; with the equal sizes tested above,
    // this makes the two sets the same.
    const int m = twice.at(key);
    ASSERT_TRUE(m == 1 || m == 2);
    // 1722 - 42 = 1680 facets appear twice, and 1722 + 1680 = 3402 is the build-up's count.
    singles += m == 1;
  }
  EXPECT_EQ(singles, 21 + 21) << "the ribbon and the last strip appear once";
}

TEST(BuildUp, NonPositiveStepShowsTheFirstFrameOnly) {
  for (const char* r2 : {"-9", "-7"}) {
    Fixture f;
    TPanelTexts panel;
    panel.EditR2 = r2;
    f.BuildUp(panel);
    // The first frame and its pause come even so: 21 facets of the ribbon and 21 of one strip make
    // the 42.
    EXPECT_EQ(f.window.calls, (std::vector<std::string>{"show", "repaint", "pause 3000"})) << r2;
    EXPECT_EQ(f.drawing.Facets().Size(), 42) << r2;
  }
}

// A change to the default panel texts and the fault it must raise. The edit is a plain function
// pointer, so its lambda can capture nothing.
struct FaultCase {
  void (*edit)(TPanelTexts&);
  const char* message;
  const char* why;
};

TEST(Roads, AFaultEndsTheDrawingWithoutRepaintAndTheNextOneWorks) {
  const FaultCase cases[] = {
      {[](TPanelTexts& p) { p.EditRovX = "EXP(1000)"; }, test::kOverflow, "formula overflow"},
      {[](TPanelTexts& p) { p.EditX2 = "-10"; }, test::kDivZero, "X1 = X2"},
      {[](TPanelTexts& p) { p.EditS1 = "2e38"; }, test::kOverflow, "range field overflow"},
      {[](TPanelTexts& p) { p.EditRovX = "10^200"; }, test::kOverflow,
       "a depth beyond the Double range"},
  };
  Fixture clean;
  clean.Redraw();
  for (bool build_up : {false, true}) {
    for (const auto& c : cases) {
      Fixture f;
      TPanelTexts bad;
      c.edit(bad);
      EXPECT_EQ(test::FaultOf([&] { build_up ? f.BuildUp(bad) : f.Redraw(bad); }), c.message)
          << c.why;
      // The window may have been shown before the fault; only a repaint is ruled out.
      for (const auto& call : f.window.calls) EXPECT_NE(call, "repaint") << c.why;
      f.window.calls.clear();
      // The same fixture draws again with the default texts and must match a drawing that never
      // met a fault, so nothing of the broken one may linger in the picture.
      f.Redraw();
      EXPECT_TRUE(f.drawing.Picture() == clean.drawing.Picture()) << c.why << ": the next drawing";
    }
  }
}

// The pixel where the centre of the nearest facet's second triangle lands,
// and the colour it must have: that triangle is painted last of all. Worked
// out here with the closed-form camera and plain arithmetic, apart from the
// core's code.
struct HandPixel {
  int x, y;
  TRgb colour;
};

HandPixel NearestFacetPixel(const Fixture& f) {
  const auto& k = f.drawing.Facets()[0].Corners;  // after the sort, the nearest
  const double a = 30 * std::numbers::pi / 180, b = 25 * std::numbers::pi / 180;
  // The eye, 40 from the origin at 30 degrees round and 25 up; n is the unit vector towards it.
  const double ex = 40 * std::cos(a) * std::cos(b), ey = 40 * std::sin(a) * std::cos(b),
               ez = 40 * std::sin(b);
  const double nx = std::cos(a) * std::cos(b), ny = std::sin(a) * std::cos(b), nz = std::sin(b);
  const double cx = (k[2].x + k[3].x + k[0].x) / 3, cy = (k[2].y + k[3].y + k[0].y) / 3,
               cz = (k[2].z + k[3].z + k[0].z) / 3;
  // Where the ray from the eye through the centre meets the plane through the origin square to n:
  // t = 1 for a centre in that plane, 40 / 30 for one 10 nearer the eye.
  const double t =
      -(nx * ex + ny * ey + nz * ez) / (nx * (cx - ex) + ny * (cy - ey) + nz * (cz - ez));
  const double qx = ex + (cx - ex) * t, qy = ey + (cy - ey) * t, qz = ez + (cz - ez) * t;
  // The picture's axes in that plane: u level, v upwards.
  const double u = -std::sin(a) * qx + std::cos(a) * qy;
  const double v =
      -std::sin(b) * std::cos(a) * qx - std::sin(b) * std::sin(a) * qy + std::cos(b) * qz;
  // Across, 25 pixels a unit with u = 0 at column 250; down, 600 / 22 pixels a unit, from v = 10
  // at row 0 to v = -12 at row 600.
  const int px = static_cast<int>(std::lround(25.0 * u + 250.0));
  const int py = static_cast<int>(std::lround(600.0 / 22.0 * 10.0 - 600.0 / 22.0 * v));
  // Normal (K2 - K1) x (K0 - K1); eye and light cosines.
  const double ux = k[2].x - k[1].x, uy = k[2].y - k[1].y, uz = k[2].z - k[1].z;
  const double wx = k[0].x - k[1].x, wy = k[0].y - k[1].y, wz = k[0].z - k[1].z;
  const double mx = uy * wz - wy * uz, my = wx * uz - ux * wz, mz = ux * wy - wx * uy;
  // Positive when the eye is on the side the normal points to. Taking the corners in the other
  // order would swap front and back.
  const double view = (ex - k[1].x) * mx + (ey - k[1].y) * my + (ez - k[1].z) * mz;
  const double la = 60 * std::numbers::pi / 180, lb = 30 * std::numbers::pi / 180;
  const double lx = std::cos(la) * std::cos(lb), ly = std::sin(la) * std::cos(lb),
               lz = std::sin(lb);
  const double cl = (lx * mx + ly * my + lz * mz) / std::sqrt(mx * mx + my * my + mz * mz);
  const bool front = view > 0;
  const TRgb base = front ? TRgb{143, 235, 255} : TRgb{255, 188, 112};
  // Black stays unless the light falls on the side that is seen. The parts are cut, not rounded: a
  // back side with cosine -0.5 gets 127, 94, 56 from 255, 188, 112.
  TRgb colour{0, 0, 0};
  if ((cl > 0 && front) || (cl < 0 && !front))
    colour = TRgb{static_cast<uint8_t>(std::fabs(cl) * base.red),
                  static_cast<uint8_t>(std::fabs(cl) * base.green),
                  static_cast<uint8_t>(std::fabs(cl) * base.blue)};
  return {px, py, colour};
}

void CheckAgainstReference(const Fixture& f, const std::string& name) {
  const std::string path = std::string(QV_TEST_DATA_DIR) + "/" + name;
  // With the variable set, the present picture is first written as the reference, so the
  // comparison below reads back what was just written; the checks from the geometry do not depend
  // on it.
  if (std::getenv("QUORVANE_WRITE_REFERENCES")) {
    std::string error;
    ASSERT_TRUE(WritePicture(f.drawing.Picture(), path, PictureFormat::Png, error)) << error;
  }
  TPicture reference;
  std::string error;
  ASSERT_TRUE(ReadPicture(path, reference, error)) << error;
  ASSERT_EQ(reference.Width(), 500);
  ASSERT_EQ(reference.Height(), 600);
  // Counted rather than expected one by one, so a wrong picture gives one message, not up to
  // 300000.
  int differing = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 500; ++x)
      differing += !(reference.Pixel(x, y) == f.drawing.Picture().Pixel(x, y));
  EXPECT_EQ(differing, 0) << name << ": pixels that differ from the reference";

  // Pixels asserted from the geometry, apart from the reference.
  const TPicture& p = f.drawing.Picture();
  for (auto [x, y] : {std::pair{0, 0}, {499, 0}, {0, 599}, {499, 599}})
    EXPECT_EQ(p.Pixel(x, y), Background) << "corner " << x << "," << y;
  const HandPixel h = NearestFacetPixel(f);
  EXPECT_EQ(p.Pixel(h.x, h.y), h.colour) << "the nearest facet at " << h.x << "," << h.y;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 500; ++x) ASSERT_FALSE(p.Pixel(x, y) == MarkerColor) << x << "," << y;
}

TEST(ReferencePictures, DefaultFullRedraw) {
  Fixture f;
  f.Redraw();
  CheckAgainstReference(f, "default-redraw.png");
}

TEST(ReferencePictures, DefaultBuildUp) {
  Fixture f;
  f.BuildUp();
  CheckAgainstReference(f, "default-buildup.png");
}

}  // namespace
}  // namespace quorvane
