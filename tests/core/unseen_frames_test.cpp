// The build-up for a window that looks only at the end (quorvane-render
// without a frames directory) against the one for a window that looks at
// every frame: the same counts, faults, store, colour and final picture, with
// faults at every place a run can end.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "core/draw3d.h"
#include "core/evaluator/calcul.h"
#include "core/facets.h"
#include "core/settings.h"
#include "core/test_support.h"
#include "core/view_window.h"

namespace quorvane {
namespace {

struct DrawingRun {
  TDrawing drawing;
  std::optional<std::string> fault;
  DrawingRun(int32_t w, int32_t h) { drawing.SetPictureSize(w, h); }
  void BuildUp(const TPanelTexts& panel, IViewWindow& window) {
    try {
      drawing.Sroubuj(panel, window);
    } catch (const FloatFault& f) {
      fault = f.what();
    }
  }
};

// Where a run ended, read from its counts: a painting follows each strip.
enum class End { Normally, InAStrip, InAPainting };

End EndOf(const DrawingRun& r) {
  if (!r.fault) return End::Normally;
  return r.drawing.Stats().Strips == r.drawing.Stats().Paintings ? End::InAPainting : End::InAStrip;
}

// Everything a run leaves that anyone can see.
void ExpectSameRuns(const DrawingRun& seen, const DrawingRun& unseen, const std::string& why) {
  EXPECT_EQ(seen.fault, unseen.fault) << why;
  const TDrawStats& a = seen.drawing.Stats();
  const TDrawStats& b = unseen.drawing.Stats();
  EXPECT_EQ(a.Frames, b.Frames) << why;
  EXPECT_EQ(a.Repaints, b.Repaints) << why;
  EXPECT_EQ(a.Strips, b.Strips) << why;
  EXPECT_EQ(a.Sorts, b.Sorts) << why;
  EXPECT_EQ(a.Paintings, b.Paintings) << why;
  EXPECT_EQ(a.Triangles, b.Triangles) << why;
  EXPECT_EQ(a.Filled, b.Filled) << why;
  ASSERT_EQ(seen.drawing.Facets().Size(), unseen.drawing.Facets().Size()) << why;
  // The facets held and the one a fault ended halfway, made in place behind
  // them.
  const std::size_t n = static_cast<std::size_t>(
      std::min(seen.drawing.Facets().Size() + 1, seen.drawing.Facets().Room()));
  EXPECT_EQ(std::memcmp(seen.drawing.Facets().Memory(), unseen.drawing.Facets().Memory(),
                        sizeof(TFacet) * n),
            0)
      << why << ": the store, in its order";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(seen.drawing.Reports()[i].Failed(), unseen.drawing.Reports()[i].Failed()) << why;
    EXPECT_EQ(seen.drawing.Reports()[i].Message, unseen.drawing.Reports()[i].Message) << why;
  }
  EXPECT_TRUE(seen.drawing.Picture() == unseen.drawing.Picture()) << why << ": the final picture";
}

// A line through the eye along the viewing direction, widened along x by s:
// at r near 0 the corner at s = 0 lies within rounding of the plane through
// the eye, and its pixel leaves the integer range.
const char* const ThroughEyeX = "30.942268795337508+r*0.7848855672213958+s";
const char* const ThroughEyeY = "18.911041307954388+r*0.4531538935183249";
const char* const ThroughEyeZ = "16.904730469627978+r*0.4226182617406995";

struct EndCase {
  void (*edit)(TPanelTexts&);
  End end;
  const char* fault;  // "" for none
  int min_paintings;  // how far the run gets at least
  const char* why;
};

TEST(UnseenFrames, TheBuildUpEndsAsWhenEveryFrameIsPainted) {
  const EndCase cases[] = {
      {[](TPanelTexts&) {}, End::Normally, "", 161, "the defaults"},
      {[](TPanelTexts& p) { p.EditR2 = "-9"; }, End::Normally, "", 1, "R2 < R1: one frame"},
      {[](TPanelTexts& p) { p.EditS2 = "0"; }, End::Normally, "", 161,
       "S1 = S2: one facet a strip"},
      {[](TPanelTexts& p) { p.EditRovZ = "EXP(r*5000)"; }, End::InAStrip, test::kOverflow, 70,
       "a formula overflows at r = 0.175, halfway through the run"},
      {[](TPanelTexts& p) { p.EditRovX = "EXP(r*100)"; }, End::InAPainting, test::kOverflow, 100,
       "a normal's length overflows in the shading, after many paintings"},
      {[](TPanelTexts& p) {
         p.EditRovX = ThroughEyeX;
         p.EditRovY = ThroughEyeY;
         p.EditRovZ = ThroughEyeZ;
       },
       End::InAPainting, test::kInvalid, 70, "a pixel that does not fit, halfway through the run"},
      {[](TPanelTexts& p) { p.EditRovX = "EXP(1000)"; }, End::InAStrip, test::kOverflow, 0,
       "the first strip faults: nothing painted yet"},
      {[](TPanelTexts& p) {
         p.EditX1 = "-1e-7";
         p.EditX2 = "1e-7";
       },
       End::InAPainting, test::kInvalid, 1, "the first painting faults"},
  };
  for (const EndCase& c : cases) {
    TPanelTexts panel;
    c.edit(panel);
    DrawingRun seen(500, 600), unseen(500, 600);
    test::RecordingWindow every_frame;
    test::RecordingWindow end_only = test::EndOnlyWindow();
    seen.BuildUp(panel, every_frame);
    unseen.BuildUp(panel, end_only);
    EXPECT_EQ(EndOf(seen), c.end) << c.why;
    EXPECT_EQ(seen.fault.value_or(""), c.fault) << c.why;
    EXPECT_GE(seen.drawing.Stats().Paintings, c.min_paintings) << c.why;
    EXPECT_EQ(every_frame.calls, end_only.calls) << c.why << ": shows, repaints and the pause";
    ExpectSameRuns(seen, unseen, c.why);
  }
}

// Random settings around the ones above, on a smaller picture so that the
// runs that fill every painting stay quick.
TEST(UnseenFrames, RandomSettings) {
  const char* const formulas[] = {"sin(r)*(1+s)", "cos(r)*(1+s)", "0.8*r+2*sin(s)+2",
                                  "EXP(r*100)",   "EXP(r*150)",   "r*s",
                                  "LN(r)",        "1/(r-1)",      "s*s-r"};
  const char* const windows[] = {"-10", "-3", "-30", "-1e-3"};
  std::mt19937 rng(11);
  auto pick = [&](auto& list) {
    return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(rng)];
  };
  int faulted = 0;
  for (int i = 0; i < 12; ++i) {
    TPanelTexts panel;
    panel.EditRovX = pick(formulas);
    panel.EditRovY = pick(formulas);
    panel.EditRovZ = pick(formulas);
    panel.EditX1 = pick(windows);
    panel.EditX2 = panel.EditX1.substr(1);
    panel.SpinEditAlfa = std::to_string(std::uniform_int_distribution<int>(0, 90)(rng));
    panel.SpinEditBeta = std::to_string(std::uniform_int_distribution<int>(0, 90)(rng));
    const std::string why = "x " + panel.EditRovX + ", y " + panel.EditRovY + ", z " +
                            panel.EditRovZ + ", x1 " + panel.EditX1 + ", alfa " +
                            panel.SpinEditAlfa + ", beta " + panel.SpinEditBeta;
    DrawingRun seen(100, 120), unseen(100, 120);
    test::RecordingWindow every_frame;
    test::RecordingWindow end_only = test::EndOnlyWindow();
    seen.BuildUp(panel, every_frame);
    unseen.BuildUp(panel, end_only);
    faulted += seen.fault.has_value();
    EXPECT_EQ(every_frame.calls, end_only.calls) << why;
    ExpectSameRuns(seen, unseen, why);
  }
  EXPECT_GT(faulted, 0) << "some random runs end in a fault";
  EXPECT_LT(faulted, 12) << "and some do not";
}

}  // namespace
}  // namespace quorvane
