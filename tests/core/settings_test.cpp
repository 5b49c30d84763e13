// From the panel's texts to the view state.
#include "core/settings.h"

#include <gtest/gtest.h>

#include "core/draw3d.h"
#include "core/drawing.h"
#include "core/facets.h"
#include "core/number_text.h"
#include "core/test_support.h"

namespace quorvane {
namespace {

// These tests pin how the panel's texts become numbers: which fields are rounded on reading, what
// an overflow leaves behind, how spin-edit text turns into a viewing angle, and how y2 follows
// from the window under either aspect. Read keeps its three outputs between calls of From, so a
// test can preset a field or read a second panel over the first. The angles start at -1 to show
// whether a call reached them.
struct Read {
  TDraw3D v;
  TSurfaceFormulas formulas;
  TViewAngles angles{-1, -1};
  void From(const TPanelTexts& panel) { ReadSettings(panel, v, formulas, angles); }
};

TEST(ReadSettings, DefaultsGiveTheDefaultViewState) {
  Read r;
  r.From(TPanelTexts{});
  EXPECT_EQ(r.v.X1, -10);
  EXPECT_EQ(r.v.X2, 10);
  EXPECT_EQ(r.v.Y1, -12);
  EXPECT_EQ(r.v.Y2, 10);
  EXPECT_EQ(r.v.R1, -7);
  EXPECT_EQ(r.v.R2, 7);
  EXPECT_EQ(r.v.S1, 0);
  EXPECT_EQ(r.v.S2, 6.279999999998836);
  EXPECT_EQ(r.v.AlfaLight, 60);
  EXPECT_EQ(r.v.BetaLight, 30);
  EXPECT_EQ(r.v.CenterDist, 40);
  EXPECT_EQ(r.angles.Alfa, 30);
  EXPECT_EQ(r.angles.Beta, 25);
  EXPECT_EQ(r.formulas.Text(0), "sin(r)*(1+s)");
  EXPECT_EQ(r.formulas.Text(1), "cos(r)*(1+s)");
  EXPECT_EQ(r.formulas.Text(2), "0.8*r+2*sin(s)+2");
}

// A range field keeps 40 bits, so 0.1 comes back as 0.10000000000002274, while the distance and
// the light angle keep the full double.
TEST(ReadSettings, RangeFieldsAreRoundedTheOthersAreNot) {
  TPanelTexts panel;
  panel.EditR1 = "0.1";
  panel.EditD = "0.1";
  panel.EditAlfaLight = "0.1";
  Read r;
  r.From(panel);
  EXPECT_EQ(r.v.R1, 0.10000000000002274);
  EXPECT_EQ(r.v.CenterDist, 0.1);
  EXPECT_EQ(r.v.AlfaLight, 0.1);
  // Too small for the rounded format: the value becomes 0 and raises no fault.
  panel.EditX1 = "1e-39";
  r.From(panel);
  EXPECT_EQ(r.v.X1, 0);
}

TEST(ReadSettings, AnOverflowKeepsTheFieldsBeforeIt) {
  TPanelTexts panel;
  panel.EditX1 = "-3";
  panel.EditR1 = "-2";
  panel.EditR2 = "2e38";
  panel.EditS1 = "1";
  Read r;
  // Marker values that the panel does not hold: finding them afterwards proves that reading
  // stopped at R2 before storing it.
  r.v.R2 = 111;
  r.v.S1 = 222;
  r.v.CenterDist = 333;
  EXPECT_EQ(test::FaultOf([&] { r.From(panel); }), test::kOverflow);
  EXPECT_EQ(r.v.X1, -3);
  EXPECT_EQ(r.v.R1, -2);
  EXPECT_EQ(r.v.R2, 111);
  EXPECT_EQ(r.v.S1, 222);
  EXPECT_EQ(r.v.CenterDist, 333);
  EXPECT_EQ(r.angles.Alfa, -1) << "the angles come after the range fields";
  // The limit of a range field lies between 1e38, which is accepted, and 2e38, which faults.
  panel.EditR2 = "1e38";
  EXPECT_EQ(test::FaultOf([&] { r.From(panel); }), "");
  panel.EditR2 = "7";
  panel.EditD = "1e400";
  EXPECT_EQ(test::FaultOf([&] { r.From(panel); }), test::kOverflow)
      << "beyond the Double range in an unrounded field";
}

// Text that is not a whole 32-bit number counts as 0, without wrapping or keeping leading digits.
// The angle then moves off 0 and 90 by 0.05; other values pass unchanged.
TEST(SpinEdit, TextToValueToAngle) {
  const struct {
    const char* text;
    int32_t value;
    double angle;
  } cases[] = {
      {"0", 0, 0.05},
      {"90", 90, 89.95},
      {"45", 45, 45},
      {"120", 120, 120},
      {"", 0, 0.05},
      {"2.5", 0, 0.05},
      {"-", 0, 0.05},
      {"+", 0, 0.05},
      {"-5", -5, -5},
      {"+5", 5, 5},
      {" 7 ", 7, 7},
      {"4x", 0, 0.05},
      {"+-5", 0, 0.05},
      {"2147483647", 2147483647, 2147483647.0},
      {"-2147483648", -2147483647 - 1, -2147483648.0},
      {"2147483648", 0, 0.05},
      {"99999999999999999999", 0, 0.05},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SpinEditValue(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(ViewingAngle(SpinEditValue(c.text)), c.angle) << '"' << c.text << '"';
  }
}

TEST(SetY2, FollowsTheClientAreasAspect) {
  TDraw3D v;
  // y2 = y1 + (x2 - x1) * height / width, here -12 + 20 * 500 / 500 = 8.
  EXPECT_EQ(SetY2("-10", "10", "-12", 500, 500, v), "8.00");
  EXPECT_EQ(v.Y2, 8);
  // 100 / 800 gives 0.125: the state keeps it exactly, the text rounds the tie up.
  EXPECT_EQ(SetY2("0", "1", "0", 800, 100, v), "0.13");
  EXPECT_EQ(v.Y2, 0.125);
  // The next drawing reads Y2 back from the two-decimal text.
  TPanelTexts panel;
  panel.EditY2 = "0.13";
  Read r;
  r.From(panel);
  EXPECT_EQ(r.v.Y2, RoundTo40Bits(0.13));
  // X1, X2, Y1 are stored unrounded.
  SetY2("0.1", "10", "-12", 500, 500, v);
  EXPECT_EQ(v.X1, 0.1);
  // x2 - x1 would be 2e308, more than a double holds.
  EXPECT_EQ(test::FaultOf([&] { SetY2("-1e308", "1e308", "0", 500, 500, v); }), test::kOverflow);
}

// The round aspect gives y2 for the whole 500 x 600 picture whatever the
// client area, with the designed arithmetic and its faults; the designed one
// stays the default.
TEST(SetY2, RoundAspectFollowsTheWholePicture) {
  // The factor is 600 / 500 = 1.2, so -8 to 8 from -11.6 gives -11.6 + 19.2 = 7.60. A reversed
  // window gives a negative height.
  const struct {
    const char *x1, *x2, *y1;
    std::string y2;  // or the fault
  } cases[] = {
      {"-10", "10", "-14", "10.00"},
      {"-8", "8", "-11.6", "7.60"},
      {"0", "1", "0", "1.20"},
      {"2", "-3", "1.5", "-4.50"},
      {"0", "0.01", "0", "0.01"},
      {"-1e308", "1e308", "0", test::kOverflow},
      {"0", "1e306", "0", test::kOverflow},
  };
  TDrawing drawing;
  EXPECT_EQ(drawing.Aspect(), TAspect::Designed);
  EXPECT_EQ(drawing.SetY2("-10", "10", "-14", 500, 500), "6.00");
  drawing.SetAspect(TAspect::Round);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.x1) + " " + c.x2 + " " + c.y1);
    std::string got;
    // got stays empty when SetY2 faults, so the fault's message is compared instead.
    const std::string fault =
        test::FaultOf([&] { got = drawing.SetY2(c.x1, c.x2, c.y1, 300, 700); });
    EXPECT_EQ(fault.empty() ? got : fault, c.y2);
  }
  EXPECT_EQ(drawing.SetY2("0", "1", "0", 500, 500), "1.20");
  EXPECT_EQ(drawing.Draw3D().Y2, 1.2);
  drawing.SetAspect(TAspect::Designed);
  EXPECT_EQ(drawing.SetY2("0", "1", "0", 500, 500), "1.00");
  // The names the files and the tool use.
  for (const TAspect aspect : {TAspect::Designed, TAspect::Round})
    EXPECT_EQ(AspectOfName(AspectName(aspect)), aspect);
  EXPECT_EQ(AspectName(TAspect::Round), "round");
  // Names match by exact case; an unknown one gives no aspect rather than the default.
  EXPECT_EQ(AspectOfName("Round"), std::nullopt);
  EXPECT_EQ(AspectOfName(""), std::nullopt);
}

}  // namespace
}  // namespace quorvane
