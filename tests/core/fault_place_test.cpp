// Where a fault arose: the formula with r and s, the field, or the step of
// the drawing, as the drawing keeps it beside the fault's message and as
// words for the error box.
#include <gtest/gtest.h>

#include <string>

#include "core/facets.h"
#include "core/fine_options.h"
#include "core/painting.h"
#include "core/test_support.h"

namespace quorvane {
namespace {

using TWhere = TFaultPlace::TWhere;
using test::Fixture;

// A panel with the defaults but one field's text.
TPanelTexts PanelWith(std::string TPanelTexts::*field, const char* text) {
  TPanelTexts panel;
  panel.*field = text;
  return panel;
}

struct PlaceCase {
  const char* why;
  std::string TPanelTexts::*field;
  const char* text;
  const char* fault;
  TWhere where;
  const char* words;
};

// The designed redraw and the build-up give the same place; the message kept
// beside it is the one the fault gave.
TEST(FaultPlace, EachFormulaFieldAndStep) {
  const PlaceCase cases[] = {
      {"x faults at the first corner", &TPanelTexts::EditRovX, "exp(1000)", test::kOverflow,
       TWhere::Formula, "It arose in x(r,s) at r = -7, s = 0."},
      {"y faults at the third corner of the first facet", &TPanelTexts::EditRovY, "exp((r+7)*6000)",
       test::kOverflow, TWhere::Formula,
       "It arose in y(r,s) at r = -6.825, s = 0.31399999999994177."},
      {"z faults at the second corner", &TPanelTexts::EditRovZ, "exp(s*3000)", test::kOverflow,
       TWhere::Formula, "It arose in z(r,s) at r = -7, s = 0.31399999999994177."},
      {"x1 beyond the 40-bit range", &TPanelTexts::EditX1, "1e39", test::kOverflow, TWhere::Field,
       "It arose reading x1 \"1e39\"."},
      {"s2 beyond the 40-bit range", &TPanelTexts::EditS2, "-1e39", test::kOverflow, TWhere::Field,
       "It arose reading s2 \"-1e39\"."},
      {"the distance beyond the Double range", &TPanelTexts::EditD, "1e400", test::kOverflow,
       TWhere::Field, "It arose reading distance \"1e400\"."},
      {"the light beyond the Double range", &TPanelTexts::EditBetaLight, "1e400", test::kOverflow,
       TWhere::Field, "It arose reading light-beta \"1e400\"."},
      {"an empty world window", &TPanelTexts::EditX2, "-10", test::kDivZero, TWhere::Step,
       "It arose mapping the world window onto the picture."},
      {"an eye so far that the depths overflow", &TPanelTexts::EditD, "1e200", test::kOverflow,
       TWhere::Step, "It arose making the surface's facets."},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.why);
    const TPanelTexts panel = PanelWith(c.field, c.text);
    for (const bool build_up : {false, true}) {
      Fixture f;
      EXPECT_EQ(test::FaultOf([&] { build_up ? f.BuildUp(panel) : f.Redraw(panel); }), c.fault);
      ASSERT_TRUE(f.drawing.Fault());
      EXPECT_EQ(*f.drawing.Fault(), c.fault);
      const TFaultPlace& place = f.drawing.FaultPlace();
      EXPECT_EQ(place.Where, c.where);
      if (c.where == TWhere::Formula || c.where == TWhere::Field) {
        EXPECT_EQ(place.Field, PanelFieldIndex(c.field));
      }
      EXPECT_EQ(FaultPlaceWords(place, panel), c.words);
    }
  }
}

// A formula's place is a corner it faults at: the formula faults there and
// not at the corner before it along s.
TEST(FaultPlace, FormulaFaultsAtItsPlace) {
  Fixture f;
  const TPanelTexts panel = PanelWith(&TPanelTexts::EditRovZ, "exp(s*3000)");
  EXPECT_EQ(test::FaultOf([&] { f.Redraw(panel); }), test::kOverflow);
  const TFaultPlace& place = f.drawing.FaultPlace();
  TCalculForm form;
  form.R = place.R;
  form.S = place.S;
  EXPECT_EQ(test::FaultOf([&] { form.Evaluate("exp(s*3000)"); }), test::kOverflow);
  form.S = FSub(place.S, f.drawing.Draw3D().SStep);
  EXPECT_EQ(test::FaultOf([&] { form.Evaluate("exp(s*3000)"); }), "");
}

// The painting's steps: a facet whose normal overflows faults in its
// shading, and one whose fourth corner is the eye in its projection.
TEST(FaultPlace, ShadingAndProjection) {
  Fixture f;
  f.Redraw();
  const TPoint3D eye = f.drawing.Draw3D().Eye;
  const TPoint3D o{0, 0, 0}, far_x{1e200, 0, 0}, far_y{0, 1e200, 0};
  struct Case {
    const char* why;
    TFacet facet;
    const char* words;
  } const cases[] = {
      {"a normal beyond the Double range", TFacet{{o, far_x, far_y, o}, 1.0},
       "It arose shading the surface."},
      {"the fourth corner at the eye",
       TFacet{{TPoint3D{1, 0, 0}, TPoint3D{0, 1, 0}, TPoint3D{0, 0, 1}, eye}, 1.0},
       "It arose projecting the surface."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TDraw3D v = f.drawing.Draw3D();
    TFacetStore store;
    store.Append(c.facet);
    TDrawStats stats;
    TFaultPlace place;
    try {
      PaintFacets(v, store, 0, stats, nullptr);
      ADD_FAILURE() << "no fault";
    } catch (const FloatFault& fault) {
      place = fault.Place();
    }
    EXPECT_EQ(place.Where, TWhere::Step);
    EXPECT_EQ(FaultPlaceWords(place, TPanelTexts{}), c.words);
  }
}

// The general road (any grid, a depth per pixel, on the threads) places a
// fault as the designed road does, the same for any number of threads: in
// the formula with its r and s, the field, the mesh, the shading or the
// projection.
TEST(FaultPlace, TheGeneralRoadOnAnyThreads) {
  const struct Case {
    const char* why;
    std::string TPanelTexts::*field;
    const char* text;
    const char* words;
    const char* y_text = nullptr;  // y(r,s) when it is not the default
  } cases[] = {
      {"z faults at the second corner", &TPanelTexts::EditRovZ, "exp(s*3000)",
       "It arose in z(r,s) at r = -7, s = 0.31399999999994177."},
      {"x1 beyond the 40-bit range", &TPanelTexts::EditX1, "1e39", "It arose reading x1 \"1e39\"."},
      {"an eye so far that the depths overflow", &TPanelTexts::EditD, "1e200",
       "It arose making the surface's facets."},
      {"normals beyond the Double range", &TPanelTexts::EditRovX, "r*exp(230)",
       "It arose shading the surface.", "s*exp(230)"},
      {"pixels beyond a 32-bit integer", &TPanelTexts::EditX2, "-9.9999999",
       "It arose projecting the surface."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TPanelTexts panel = PanelWith(c.field, c.text);
    if (c.y_text) panel.EditRovY = c.y_text;
    for (const bool build_up : {false, true}) {
      SCOPED_TRACE(build_up ? "build-up" : "redraw");
      const auto draw = [&](Fixture& f) { build_up ? f.BuildUp(panel) : f.Redraw(panel); };
      Fixture designed;
      EXPECT_NE(test::FaultOf([&] { draw(designed); }), "");
      EXPECT_EQ(FaultPlaceWords(designed.drawing.FaultPlace(), panel), c.words) << "designed road";
      for (const TDepthMode depth : {TDepthMode::Sort, TDepthMode::Pixel})
        for (const int32_t threads : {1, 2, 3, 7}) {
          SCOPED_TRACE(std::to_string(threads) + " threads, depth " +
                       (depth == TDepthMode::Pixel ? "pixel" : "sort"));
          Fixture f;
          TFineOptions options;
          options.Road = TRoadChoice::General;
          options.Depth = depth;
          options.Threads = threads;
          f.drawing.SetFineOptions(options);
          EXPECT_EQ(test::FaultOf([&] { draw(f); }), *designed.drawing.Fault());
          const TFaultPlace& place = f.drawing.FaultPlace();
          const TFaultPlace& expected = designed.drawing.FaultPlace();
          EXPECT_EQ(place.Where, expected.Where);
          EXPECT_EQ(place.Field, expected.Field);
          EXPECT_EQ(place.Step, expected.Step);
          EXPECT_EQ(FaultPlaceWords(place, panel), c.words);
        }
    }
  }
}

// No fault, no place: a drawing after a faulting one forgets it.
TEST(FaultPlace, ForgottenByTheNextDrawing) {
  Fixture f;
  EXPECT_EQ(test::FaultOf([&] { f.Redraw(PanelWith(&TPanelTexts::EditX1, "1e39")); }),
            test::kOverflow);
  f.Redraw();
  EXPECT_FALSE(f.drawing.Fault());
  EXPECT_EQ(f.drawing.FaultPlace().Where, TWhere::Unknown);
  EXPECT_EQ(FaultPlaceWords(f.drawing.FaultPlace(), TPanelTexts{}), "");
}

}  // namespace
}  // namespace quorvane
