// The painter's triangles as data: what the sink receives reproduces the
// exact picture when filled again at its rounded corners, in every case the
// raster meets (rejected triangles, the build-up's repaintings, a fault in
// the middle of a painting), and attaching a sink changes no pixel.
#include "core/triangle_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/raster.h"
#include "core/test_support.h"
#include "support/eye_plane_lines.h"

namespace quorvane {
namespace {

// Counts what the sink is told, and keeps it for the recorder's checks.
class CountingRecorder : public TTriangleRecorder {
 public:
  CountingRecorder() : TTriangleRecorder(TRgb{0, 0, 0}) {}
  void Cleared(TRgb colour) override {
    ++clears;
    cleared = colour;
    TTriangleRecorder::Cleared(colour);
  }
  void BeginPainting(int64_t triangles) override {
    announced.push_back(triangles);
    TTriangleRecorder::BeginPainting(triangles);
  }
  void Painted(const TPaintedTriangle& t) override {
    ++painted;
    filled += t.Filled ? 1 : 0;
    if (t.Corners[0].x != std::nearbyint(t.Corners[0].x)) ++fractional;
    TTriangleRecorder::Painted(t);
  }
  int clears = 0;
  TRgb cleared;
  std::vector<int64_t> announced;
  int64_t painted = 0, filled = 0, fractional = 0;
};

// The triangles filled again, each at its corners rounded as PixelX and
// PixelY round them, over the background; every fill must accept or reject
// its triangle as the painter's did.
TPicture Replay(const TTrianglePicture& picture) {
  TRaster v;
  v.SetPictureSize(picture.Width, picture.Height);
  v.ClearPicture(picture.Background);
  for (const TPaintedTriangle& t : picture.Triangles) {
    TPixelPoint p[3];
    for (int k = 0; k < 3; ++k)
      p[k] = TPixelPoint{RoundToInt32(t.Corners[k].x), RoundToInt32(t.Corners[k].y)};
    const bool filled = v.FillTriangle(p[0], p[1], p[2], t.Colour);
    EXPECT_EQ(filled, t.Filled);
  }
  return v.Picture;
}

using fault_lines::EyePlaneLine;
using fault_lines::FarEyePlaneLine;

TEST(TriangleSink, TheTrianglesRepaintThePicture) {
  TPanelTexts narrow;  // the surface is wider than this window: many rejections
  narrow.EditX1 = "-3";
  narrow.EditX2 = "3";
  TPanelTexts turned;
  turned.SpinEditAlfa = "200";
  const struct {
    TPanelTexts panel;
    bool build_up;
    const char* fault;
    const char* why;
  } cases[] = {
      {{}, false, "", "the default redraw"},
      {{}, true, "", "the build-up: the last painting covers all before it"},
      {narrow, false, "", "triangles that leave the picture are rejected"},
      {turned, false, "", "an angle beyond 180"},
      {EyePlaneLine(), false, test::kInvalid, "a fault part of the way through the painting"},
      {EyePlaneLine(), true, test::kInvalid, "a fault late in a later painting"},
      {FarEyePlaneLine(), false, test::kInvalid, "a fault at the first triangle"},
      {FarEyePlaneLine(), true, test::kInvalid,
       "a fault early in a later painting: the painting before it and the part painted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    test::Fixture plain, sunk;
    CountingRecorder recorder;
    sunk.drawing.AttachSink(&recorder);
    auto draw = [&](test::Fixture& f) {
      return test::FaultOf([&] { c.build_up ? f.BuildUp(c.panel) : f.Redraw(c.panel); });
    };
    ASSERT_EQ(draw(plain), c.fault);
    ASSERT_EQ(draw(sunk), c.fault);
    ASSERT_TRUE(plain.drawing.Picture() == sunk.drawing.Picture()) << "a sink changed the picture";

    EXPECT_EQ(recorder.clears, 1);
    EXPECT_EQ(recorder.cleared, Background);
    EXPECT_EQ(static_cast<int64_t>(recorder.announced.size()), sunk.drawing.Stats().Paintings);
    EXPECT_EQ(recorder.painted, sunk.drawing.Stats().Triangles);
    EXPECT_EQ(recorder.filled, sunk.drawing.Stats().Filled);
    if (recorder.painted > 0) {
      EXPECT_GT(recorder.fractional, 0) << "corners are given before rounding";
    }
    const TTrianglePicture picture = recorder.Picture(500, 600);
    EXPECT_EQ(picture.Background, Background);
    EXPECT_TRUE(Replay(picture) == sunk.drawing.Picture());
  }
}

TEST(TriangleSink, PaintingsAnnounceTheirTriangles) {
  test::Fixture f;
  CountingRecorder recorder;
  f.drawing.AttachSink(&recorder);
  f.BuildUp();
  // Every strip adds 21 facets behind the ribbon's 21, two triangles each.
  ASSERT_EQ(recorder.announced.size(), 161u);
  for (std::size_t k = 0; k < recorder.announced.size(); ++k)
    EXPECT_EQ(recorder.announced[k], 2 * 21 * (static_cast<int64_t>(k) + 2)) << "painting " << k;
  // A complete build-up is drawn from its last painting alone.
  EXPECT_EQ(recorder.Picture(500, 600).Triangles.size(), 2u * 3402u);
}

TEST(TriangleRecorder, KeepsWhatThePictureShows) {
  const TPaintedTriangle a{{}, {1, 2, 3}, true}, b{{}, {4, 5, 6}, false}, c{{}, {7, 8, 9}, true};
  const struct {
    std::function<void(TTriangleRecorder&)> events;
    TRgb background;
    std::vector<TRgb> colours;
    const char* why;
  } cases[] = {
      {[](TTriangleRecorder&) {}, {9, 9, 9}, {}, "never cleared: the unpainted colour"},
      {[](TTriangleRecorder& r) { r.Cleared(Background); }, Background, {}, "cleared only"},
      {[&](TTriangleRecorder& r) {
         r.Cleared(Background);
         r.BeginPainting(2);
         r.Painted(a);
         r.Painted(b);
       },
       Background,
       {a.Colour, b.Colour},
       "one complete painting"},
      {[&](TTriangleRecorder& r) {
         r.Cleared(Background);
         r.BeginPainting(1);
         r.Painted(a);
         r.BeginPainting(2);
         r.Painted(b);
         r.Painted(c);
       },
       Background,
       {b.Colour, c.Colour},
       "a complete painting covers the one before"},
      {[&](TTriangleRecorder& r) {
         r.Cleared(Background);
         r.BeginPainting(1);
         r.Painted(a);
         r.BeginPainting(2);
         r.Painted(c);
       },
       Background,
       {a.Colour, c.Colour},
       "an incomplete painting over the one before"},
      {[&](TTriangleRecorder& r) {
         r.Cleared(Background);
         r.BeginPainting(1);
         r.Painted(a);
         r.Cleared(TRgb{1, 1, 1});
       },
       {1, 1, 1},
       {},
       "a clear forgets everything"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TTriangleRecorder r(TRgb{9, 9, 9});
    c.events(r);
    const TTrianglePicture p = r.Picture(500, 600);
    EXPECT_EQ(p.Width, 500);
    EXPECT_EQ(p.Height, 600);
    EXPECT_EQ(p.Background, c.background);
    std::vector<TRgb> colours;
    for (const TPaintedTriangle& t : p.Triangles) colours.push_back(t.Colour);
    EXPECT_EQ(colours, c.colours);
  }
}

}  // namespace
}  // namespace quorvane
