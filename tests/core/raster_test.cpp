// Clearing, the world-to-pixel mapping, lines and filled triangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "core/draw3d.h"
#include "core/line_trace.h"
#include "core/test_support.h"

namespace quorvane {
namespace {

using Pixels = std::set<std::pair<int, int>>;
constexpr TRgb kInk{10, 20, 30};

// A 500 x 600 picture cleared to the background, as every drawing starts.
TDraw3D ClearedView() {
  TDraw3D v;
  v.SetPictureSize(500, 600);
  v.ClearPicture(Background);
  return v;
}

// Finds pixels by colour alone, so it needs a colour the background does not have; a pixel drawn
// twice counts once.
Pixels PixelsOf(const TDraw3D& v, TRgb colour) {
  Pixels out;
  for (int y = 0; y < v.Picture.Height(); ++y)
    for (int x = 0; x < v.Picture.Width(); ++x)
      if (v.Picture.Pixel(x, y) == colour) out.insert({x, y});
  return out;
}

TEST(Picture, ClearWritesBlueGreenRedIntoEveryPixel) {
  const TDraw3D v = ClearedView();
  ASSERT_EQ(v.Picture.Bytes().size(), 500u * 600u * 3u);
  for (std::size_t i = 0; i < v.Picture.Bytes().size(); i += 3) {
    ASSERT_EQ(v.Picture.Bytes()[i], 230);
    ASSERT_EQ(v.Picture.Bytes()[i + 1], 255);
    ASSERT_EQ(v.Picture.Bytes()[i + 2], 255);
  }
}

TEST(Mapping, WindowToPixels) {
  TDraw3D v = ClearedView();
  // ScaleX = 500 / (10 + 10) = 25 and ShiftX = 10 * 25 = 250; ScaleY = 600 / (12 + 12) = 25 and
  // ShiftY = 12 * 25 = 300. Y runs upwards in the window and downwards in the picture, so 12 lands
  // on row 0.
  v.SetWindow(-10, 10, -12, 12);
  EXPECT_EQ(v.ScaleX, 25);
  EXPECT_EQ(v.ScaleY, 25);
  EXPECT_EQ(v.ShiftX, 250);
  EXPECT_EQ(v.ShiftY, 300);
  EXPECT_EQ(v.PixelX(0), 250);
  EXPECT_EQ(v.PixelY(0), 300);
  EXPECT_EQ(v.PixelX(10), 500) << "one past the last column";
  EXPECT_EQ(v.PixelY(-12), 600) << "one past the last row";
  EXPECT_EQ(v.PixelX(-10), 0);
  EXPECT_EQ(v.PixelY(12), 0);
  // Exact halves go to the even neighbour.
  v.ScaleX = 1;
  // Scale 1 and shift 0 leave the rounding alone to be seen.
  v.ShiftX = 0;
  EXPECT_EQ(v.PixelX(2.5), 2);
  EXPECT_EQ(v.PixelX(3.5), 4);
  EXPECT_EQ(test::FaultOf([&] { v.PixelX(3e9); }), test::kInvalid);
  EXPECT_EQ(test::FaultOf([&] { v.PixelY(-3e9); }), test::kInvalid);
}

// The scale divides by the window's width or height, here 5 - 5 and 3 - 3.
TEST(Mapping, EqualEdgesDivideByZero) {
  TDraw3D v = ClearedView();
  EXPECT_EQ(test::FaultOf([&] { v.SetWindow(5, 5, -12, 10); }), test::kDivZero);
  EXPECT_EQ(test::FaultOf([&] { v.SetWindow(-10, 10, 3, 3); }), test::kDivZero);
}

// One line and the pixels it must cover from either end; an empty list means that nothing at all
// is drawn.
struct LineCase {
  TPixelPoint p, q;
  std::vector<std::pair<int, int>> pixels;
  const char* why;
};

TEST(DrawLine, PixelsOfEveryCaseInBothDirections) {
  // A tie stays with the left end's row. From (0,0) to (4,2), column 1 is at height 0.5 and takes
  // row 0, column 3 is at 1.5 and takes row 1; falling from (0,5) to (4,3), column 1 is at 4.5 and
  // takes row 5.
  const LineCase cases[] = {
      {{0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}, "shallow, y growing"},
      {{0, 0}, {2, 5}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}, "steep, y growing"},
      {{0, 5}, {4, 3}, {{0, 5}, {1, 5}, {2, 4}, {3, 4}, {4, 3}}, "shallow, y falling"},
      {{0, 5}, {2, 0}, {{0, 5}, {0, 4}, {1, 3}, {1, 2}, {2, 1}, {2, 0}}, "steep, y falling"},
      {{3, 3}, {3, 3}, {{3, 3}}, "one point"},
      {{2, 1}, {2, 4}, {{2, 1}, {2, 2}, {2, 3}, {2, 4}}, "vertical"},
      {{1, 2}, {4, 2}, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}, "horizontal"},
      {{1, 1}, {4, 4}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, "diagonal, y growing"},
      {{1, 4}, {4, 1}, {{1, 4}, {2, 3}, {3, 2}, {4, 1}}, "diagonal, y falling"},
      {{0, 0}, {500, 3}, {}, "an end at x = W: nothing"},
      {{4, -1}, {4, 5}, {}, "an end at y = -1: nothing"},
      {{499, 599}, {497, 599}, {{497, 599}, {498, 599}, {499, 599}}, "the last pixels"},
  };
  for (const auto& c : cases) {
    // Ties could come out the other way if the line were traced from whichever end is given first,
    // so both orders are drawn, each into a newly cleared picture.
    for (bool reversed : {false, true}) {
      TDraw3D v = ClearedView();
      if (reversed)
        v.DrawLine(c.q, c.p, kInk);
      else
        v.DrawLine(c.p, c.q, kInk);
      const Pixels expected(c.pixels.begin(), c.pixels.end());
      EXPECT_EQ(PixelsOf(v, kInk), expected) << c.why << (reversed ? " (reversed)" : "");
    }
  }
}

TEST(FillTriangle, RowSpansBetweenOutlinePixels) {
  TDraw3D v = ClearedView();
  EXPECT_TRUE(v.FillTriangle({1, 1}, {8, 3}, {3, 7}, kInk));
  // First and last column of rows 1 to 7, both included. Row 2 ends at 6 because the edge from
  // (1,1) to (8,3) has height 2.43 there and 2.71 at column 7, which rounds to row 3.
  const std::pair<int, int> spans[] = {{1, 2}, {1, 6}, {2, 8}, {2, 7}, {2, 6}, {3, 4}, {3, 3}};
  Pixels expected;
  for (int row = 1; row <= 7; ++row)
    for (int x = spans[row - 1].first; x <= spans[row - 1].second; ++x) expected.insert({x, row});
  EXPECT_EQ(PixelsOf(v, kInk), expected);
  EXPECT_TRUE(PixelsOf(v, MarkerColor).empty()) << "no outline pixel is left behind";
}

// The outline rows the painter takes from its table for a triangle within
// three columns and rows, against the raster's own fill of every such one.
TEST(FillTriangle, SmallOutlinesAsTraced) {
  // The nine places give 9 * 9 * 9 = 729 triangles, with every order of corners and the flat ones.
  // An origin with unequal, nonzero coordinates shows a mix-up of x and y or a forgotten offset.
  const TPixelPoint origin{2, 3};
  std::vector<TPixelPoint> places;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) places.push_back({origin.x + x, origin.y + y});
  for (const TPixelPoint& a : places)
    for (const TPixelPoint& b : places)
      for (const TPixelPoint& c : places) {
        TDraw3D v;
        v.SetPictureSize(8, 8);
        v.ClearPicture(Background);
        ASSERT_TRUE(v.FillTriangle(a, b, c, kInk));
        const int32_t min_x = std::min({a.x, b.x, c.x}), min_y = std::min({a.y, b.y, c.y});
        // The table's rows and columns count from the corner of the bounding box, so min_x and
        // min_y are added back below.
        const small_outline::TRows& o = SmallOutlineRows(a, b, c, min_x, min_y);
        Pixels spans;
        // All three rows are read even for a lower triangle. A row the triangle lacks must have
        // Left beyond Right, or it would add pixels the fill does not have.
        for (std::size_t r = 0; r < 3; ++r)
          for (int x = min_x + o.Left[r]; x <= min_x + o.Right[r]; ++x)
            spans.insert({x, min_y + static_cast<int>(r)});
        EXPECT_EQ(spans, PixelsOf(v, kInk)) << "(" << a.x << "," << a.y << ") (" << b.x << ","
                                            << b.y << ") (" << c.x << "," << c.y << ")";
      }
}

TEST(FillTriangle, DegenerateAndRejectedTriangles) {
  {
    TDraw3D v = ClearedView();
    EXPECT_TRUE(v.FillTriangle({5, 6}, {5, 6}, {5, 6}, kInk));
    EXPECT_EQ(PixelsOf(v, kInk), (Pixels{{5, 6}}));
  }
  const struct {
    TPixelPoint a, b, c;
    const char* why;
  } rejected[] = {
      {{-1, 5}, {10, 5}, {5, 9}, "a corner at x = -1"},
      {{1, 5}, {10, 600}, {5, 9}, "a corner at y = H"},
      {{1, 5}, {500, 5}, {5, 9}, "a corner at x = W"},
      {{1, -1}, {10, 5}, {5, 9}, "a corner at y = -1"},
  };
  // Each triangle has exactly one corner outside. The copy taken before the call shows that a
  // refused triangle changes no pixel.
  for (const auto& r : rejected) {
    TDraw3D v = ClearedView();
    const TPicture before = v.Picture;
    EXPECT_FALSE(v.FillTriangle(r.a, r.b, r.c, kInk)) << r.why;
    EXPECT_TRUE(v.Picture == before) << r.why << ": not even the outline";
  }
}

}  // namespace
}  // namespace quorvane
