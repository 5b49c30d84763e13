// The look of a drawing beyond the designed one: the texts of the shading,
// the colour, the palettes and the colours, and their errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>

#include "core/fine_options.h"
#include "core/palettes.h"
#include "core/picture.h"
#include "test_support.h"

namespace quorvane {
namespace {

// Each name reads to its value and is written back as it was read.
TEST(LookOptions, NamesReadAndWriteBack) {
  for (const char* name : {"flat", "smooth"}) {
    TFineOptions o;
    EXPECT_FALSE(ParseShading(name, o)) << name;
    EXPECT_EQ(ShadingName(o.Shading), name);
  }
  for (const char* name : {"sides", "z", "r", "s"}) {
    TFineOptions o;
    EXPECT_FALSE(ParseColourBy(name, o)) << name;
    EXPECT_EQ(ColourByName(o.ColourBy), name);
  }
  std::string menu;
  for (const TPalette palette : Palettes) {
    TFineOptions o;
    o.Palette = palette == TPalette::Grey ? TPalette::Viridis : TPalette::Grey;
    EXPECT_FALSE(ParsePalette(PaletteName(palette), o)) << PaletteName(palette);
    EXPECT_EQ(o.Palette, palette);
    menu += std::string(PaletteName(palette)) + " ";
  }
  EXPECT_EQ(menu, "viridis cividis plasma inferno magma grey ");
  TFineOptions o;
  EXPECT_FALSE(ParseShading("smooth", o));
  EXPECT_EQ(o.Shading, TShading::Smooth);
  EXPECT_FALSE(ParseColourBy("z", o));
  EXPECT_EQ(o.ColourBy, TColourBy::Z);
  EXPECT_FALSE(ParsePalette("magma", o));
  EXPECT_EQ(o.Palette, TPalette::Magma);
}

TEST(LookOptions, ColoursReadInEitherCaseAndWriteLowerCase) {
  std::optional<TRgb> colour;
  EXPECT_FALSE(ParseColour("#3366cC", colour));
  ASSERT_TRUE(colour);
  EXPECT_EQ(*colour, (TRgb{0x33, 0x66, 0xcc}));
  EXPECT_EQ(ColourText(*colour), "#3366cc");
  EXPECT_EQ(ColourText(TRgb{0, 255, 10}), "#00ff0a");
  TFineOptions o;
  EXPECT_FALSE(ParseFront("#FFFFFF", o));
  EXPECT_FALSE(ParseBack("#000000", o));
  EXPECT_FALSE(ParseBackground("#0a0B0c", o));
  EXPECT_EQ(o.Front, (TRgb{255, 255, 255}));
  EXPECT_EQ(o.Back, (TRgb{0, 0, 0}));
  EXPECT_EQ(o.Background, (TRgb{10, 11, 12}));
}

// A bad value is refused, names its option and what it allows, and leaves
// the options as they were.
TEST(LookOptions, BadValuesNameTheOptionAndTheAllowedValues) {
  using TParse = std::optional<std::string> (*)(std::string_view, TFineOptions&);
  struct Case {
    TParse parse;
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {ParseShading, "Smooth", "--shading wants flat or smooth, not \"Smooth\""},
      {ParseShading, "", "--shading wants flat or smooth, not \"\""},
      {ParseColourBy, "x", "--colour wants sides, z, r or s, not \"x\""},
      {ParseColourBy, "zz", "--colour wants sides, z, r or s, not \"zz\""},
      {ParsePalette, "jet",
       "--palette wants viridis, cividis, plasma, inferno, magma or grey, not \"jet\""},
      {ParsePalette, "gray",
       "--palette wants viridis, cividis, plasma, inferno, magma or grey, not \"gray\""},
      {ParseFront, "red", "--front wants a colour as #RRGGBB"},
      {ParseFront, "#12345", "--front wants a colour as #RRGGBB"},
      {ParseBack, "#1234567", "--back wants a colour as #RRGGBB"},
      {ParseBack, "123456", "--back wants a colour as #RRGGBB"},
      {ParseBackground, "#12345g", "--background wants a colour as #RRGGBB"},
      {ParseBackground, "# 12345", "--background wants a colour as #RRGGBB"},
  };
  for (const Case& c : cases) {
    TFineOptions o;
    const std::optional<std::string> error = c.parse(c.text, o);
    ASSERT_TRUE(error) << c.text;
    EXPECT_EQ(error->substr(0, std::string(c.says).size()), c.says);
    EXPECT_NE(error->find(std::string("\"") + c.text + "\""), std::string::npos) << *error;
    EXPECT_TRUE(IsDesignedDrawing(o)) << c.text;
  }
}

// Every look option but the designed one leaves the designed drawing.
TEST(LookOptions, OnlyTheDesignedLookIsTheDesignedDrawing) {
  TFineOptions o;
  EXPECT_EQ(o.Shading, TShading::Flat);
  EXPECT_EQ(o.ColourBy, TColourBy::Sides);
  EXPECT_EQ(o.Palette, TPalette::Viridis);
  EXPECT_FALSE(o.Front || o.Back || o.Background);
  // The palette alone is read only with a colour by z, r or s.
  o.Palette = TPalette::Magma;
  EXPECT_TRUE(IsDesignedDrawing(o));
  const auto changed = [](auto change) {
    TFineOptions options;
    change(options);
    return IsDesignedDrawing(options);
  };
  EXPECT_FALSE(changed([](TFineOptions& x) { x.Shading = TShading::Smooth; }));
  EXPECT_FALSE(changed([](TFineOptions& x) { x.ColourBy = TColourBy::S; }));
  EXPECT_FALSE(changed([](TFineOptions& x) { x.Front = TRgb{1, 2, 3}; }));
  EXPECT_FALSE(changed([](TFineOptions& x) { x.Back = TRgb{1, 2, 3}; }));
  EXPECT_FALSE(changed([](TFineOptions& x) { x.Background = Background; }));
}

// A surface in the gallery's view of the sphere: from 40 away at the
// angles 30 and 25, the light from 60 and 30.
TPanelTexts Surface(const char* x, const char* y, const char* z,
                    std::array<const char*, 4> limits) {
  TPanelTexts p;
  p.EditRovX = x;
  p.EditRovY = y;
  p.EditRovZ = z;
  std::tie(p.EditR1, p.EditR2, p.EditS1, p.EditS2) =
      std::tuple(limits[0], limits[1], limits[2], limits[3]);
  std::tie(p.EditX1, p.EditX2, p.EditY1, p.EditY2) = std::tuple("-10", "10", "-14", "10.00");
  std::tie(p.EditD, p.EditAlfaLight, p.EditBetaLight) = std::tuple("40", "60", "30");
  std::tie(p.SpinEditAlfa, p.SpinEditBeta) = std::tuple("30", "25");
  return p;
}

// The sphere of the gallery, radius 7 by longitude r and latitude s, closed
// at its poles. A strip ends with the facet that takes s beyond S2, which
// may reach a step beyond it (the gallery's 1.5708 folds the last facets
// over the pole); at the 200 x 100 grid these limits make 200 strips of 100
// facets that close the sphere at both poles and at r = 2 pi.
TPanelTexts Sphere() {
  return Surface("7*cos(s)*cos(r)", "7*cos(s)*sin(r)", "7*sin(s)",
                 {"0", "6.2831853", "-1.5707963", "1.5707963"});
}

TPicture DrawPicture(const TPanelTexts& panel, const TFineOptions& options) {
  test::Fixture f;
  f.drawing.SetFineOptions(options);
  f.Redraw(panel);
  EXPECT_FALSE(f.drawing.Fault());
  return f.drawing.Picture();
}

int Brightness(TRgb c) { return c.red + c.green + c.blue; }

// Whether every pixel within `margin` of (x, y) shows the surface: the rim
// of the outline, where facets seen edge on show their unlit back, is left
// out.
bool Inside(const TPicture& p, int32_t x, int32_t y, int32_t margin, TRgb background) {
  if (x < margin || y < margin || x + margin >= p.Width() || y + margin >= p.Height()) return false;
  for (int32_t j = y - margin; j <= y + margin; ++j)
    for (int32_t i = x - margin; i <= x + margin; ++i)
      if (p.Pixel(i, j) == background) return false;
  return true;
}

// How the brightness (the sum of the channels) of the pixels inside the
// surface's outline changes from pixel to pixel along the rows and the
// columns: the largest step, and the largest change of step, which a smooth
// surface keeps small while an edge between two flat facets stands out.
struct TSteps {
  int Largest = 0, LargestBend = 0;
  int64_t Bends = 0, Edges = 0;  // runs of three pixels, and those bending by more than 6
};

TSteps Steps(const TPicture& p, TRgb background) {
  // Near the outline the surface turns away within a pixel or two.
  constexpr int32_t kMargin = 20;
  TSteps steps;
  for (int32_t y = 1; y + 1 < p.Height(); ++y)
    for (int32_t x = 1; x + 1 < p.Width(); ++x) {
      if (!Inside(p, x, y, kMargin, background)) continue;
      const int b = Brightness(p.Pixel(x, y));
      for (const auto& [before, after] : {std::pair{p.Pixel(x - 1, y), p.Pixel(x + 1, y)},
                                          std::pair{p.Pixel(x, y - 1), p.Pixel(x, y + 1)}}) {
        const int bend = std::abs(Brightness(after) - 2 * b + Brightness(before));
        steps.Largest = std::max(steps.Largest, std::abs(Brightness(after) - b));
        steps.LargestBend = std::max(steps.LargestBend, bend);
        ++steps.Bends;
        steps.Edges += bend > 6 ? 1 : 0;
      }
    }
  return steps;
}

// Smooth shading leaves no edge between facets: across the sphere the
// brightness changes steadily from pixel to pixel, where flat facets make
// it jump at their edges. Both ways of deciding depth, on the threads.
TEST(SmoothShading, ASphereShowsNoFacetEdges) {
  for (const TDepthMode depth : {TDepthMode::Sort, TDepthMode::Pixel}) {
    TFineOptions o;
    o.GridR = 200;
    o.GridS = 100;
    o.Axis = false;
    o.Depth = depth;
    o.Threads = 3;
    const TSteps flat = Steps(DrawPicture(Sphere(), o), Background);
    o.Shading = TShading::Smooth;
    const TSteps smooth = Steps(DrawPicture(Sphere(), o), Background);
    SCOPED_TRACE(depth == TDepthMode::Sort ? "sort" : "pixel");
    ASSERT_GT(smooth.Bends, 100000);
    EXPECT_EQ(smooth.Bends, flat.Bends);  // the same outline
    // A steady gradient: neighbours differ by 6 levels a channel at most, and
    // the step itself hardly changes but where the light's edge bends it.
    EXPECT_LE(smooth.Largest, 18);
    EXPECT_LT(smooth.Edges * 100, smooth.Bends);
    // Flat facets: an edge every few pixels.
    EXPECT_GT(flat.Edges * 10, flat.Bends);
  }
}

// Each palette's table in TPalette's order, least value first: the first and
// last entries as published, and the colour between them blended.
TEST(Palettes, TablesAsPublishedAndBlendedBetweenEntries) {
  struct Case {
    TPalette palette;
    std::array<float, 3> first, last;
  };
  const Case cases[] = {
      {TPalette::Viridis, {0.267004F, 0.004874F, 0.329415F}, {0.993248F, 0.906157F, 0.143936F}},
      {TPalette::Cividis, {0.000000F, 0.135112F, 0.304751F}, {0.995737F, 0.909344F, 0.217772F}},
      {TPalette::Plasma, {0.050383F, 0.029803F, 0.527975F}, {0.940015F, 0.975158F, 0.131326F}},
      {TPalette::Inferno, {0.001462F, 0.000466F, 0.013866F}, {0.988362F, 0.998364F, 0.644924F}},
      {TPalette::Magma, {0.001462F, 0.000466F, 0.013866F}, {0.987053F, 0.991438F, 0.749504F}},
      {TPalette::Grey, {0.15F, 0.15F, 0.15F}, {0.95F, 0.95F, 0.95F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(PaletteName(c.palette)));
    const auto table = PaletteTable(c.palette);
    EXPECT_EQ(table.front(), c.first);
    EXPECT_EQ(table.back(), c.last);
    const auto levels = [](const std::array<float, 3>& e) {
      return std::array<float, 3>{255.0F * e[0], 255.0F * e[1], 255.0F * e[2]};
    };
    const auto of = [](TLevels l) { return std::array<float, 3>{l.Red, l.Green, l.Blue}; };
    EXPECT_EQ(of(PaletteColour(c.palette, 0.0)), levels(c.first));
    EXPECT_EQ(of(PaletteColour(c.palette, 1.0)), levels(c.last));
    // Beyond the ends, and not a number, the nearer end (NaN: the first).
    EXPECT_EQ(of(PaletteColour(c.palette, -3.0)), levels(c.first));
    EXPECT_EQ(of(PaletteColour(c.palette, 7.0)), levels(c.last));
    EXPECT_EQ(of(PaletteColour(c.palette, std::nan(""))), levels(c.first));
    // Halfway between entries 100 and 101, their mean.
    const std::array<float, 3> mid = of(PaletteColour(c.palette, 100.5 / 255.0));
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(mid[k], 127.5F * (table[100][k] + table[101][k]), 1e-3F) << k;
  }
}

// A cylinder of radius 7 about the z axis from z = -7 to 7, seen from the
// side (the eye level with its middle), so that the picture's middle column
// runs down the meridian that faces the eye, whose normal is the same
// everywhere along it.
TPanelTexts Cylinder() {
  TPanelTexts p = Surface("7*cos(s)", "7*sin(s)", "r", {"-7", "7", "0", "6.2832"});
  p.SpinEditBeta = "0";
  return p;
}

// Coloured by z, the colours rise with z along the meridian: the light is
// the same all along it, so each channel that rises through the palette
// rises up the picture's middle column (at most a level back where two
// triangles meet), flat or smooth, at the designed grid and a fine one.
TEST(ColourByZ, ColoursRiseWithZAlongAMeridian) {
  struct Case {
    TPalette palette;
    bool all_channels;  // grey rises in every channel; the others in green
  };
  for (const Case c :
       {Case{TPalette::Grey, true}, Case{TPalette::Viridis, false}, Case{TPalette::Cividis, false}})
    for (const TShading shading : {TShading::Flat, TShading::Smooth})
      for (const int32_t grid : {20, 120}) {
        SCOPED_TRACE(std::string(PaletteName(c.palette)) + " " + std::string(ShadingName(shading)) +
                     " " + std::to_string(grid));
        TFineOptions o;
        o.ColourBy = TColourBy::Z;
        o.Palette = c.palette;
        o.Shading = shading;
        o.GridR = grid;
        o.GridS = 2 * grid;
        o.Axis = false;
        test::Fixture f;
        f.drawing.SetFineOptions(o);
        f.Redraw(Cylinder());
        ASSERT_FALSE(f.drawing.Fault());
        const TPicture& p = f.drawing.Picture();
        const int32_t x = f.drawing.Draw3D().PixelX(0.0);
        std::vector<TRgb> up;  // the meridian from its foot
        for (int32_t y = p.Height() - 1; y >= 0; --y)
          if (!(p.Pixel(x, y) == Background)) up.push_back(p.Pixel(x, y));
        ASSERT_GT(up.size(), 200U);
        for (std::size_t i = 1; i < up.size(); ++i) {
          EXPECT_GE(up[i].green + 1, up[i - 1].green) << i;
          if (c.all_channels) {
            EXPECT_GE(up[i].red + 1, up[i - 1].red) << i;
            EXPECT_GE(up[i].blue + 1, up[i - 1].blue) << i;
          }
        }
        EXPECT_GT(up.back().green - up.front().green, 100);
      }
}

// The build-up keeps each facet's place on the grid through its sorts and
// the strips it makes again at each frame's start: its last frame is the
// full redraw's picture, smooth and coloured by r.
TEST(SmoothShading, TheBuildUpEndsWithTheFullRedrawsPicture) {
  TFineOptions o;
  o.Threads = 1;
  o.GridR = 150;  // 75 frames of two strips
  o.GridS = 30;
  o.Shading = TShading::Smooth;
  o.ColourBy = TColourBy::R;
  o.Palette = TPalette::Plasma;
  test::Fixture redraw, build_up;
  redraw.drawing.SetFineOptions(o);
  build_up.drawing.SetFineOptions(o);
  redraw.Redraw(Sphere());
  build_up.BuildUp(Sphere());
  EXPECT_GT(build_up.drawing.Stats().Frames, 50);
  EXPECT_TRUE(redraw.drawing.Picture() == build_up.drawing.Picture());
  EXPECT_FALSE(redraw.drawing.Picture() == DrawPicture(Sphere(), TFineOptions{}));
}

// Smooth shading coloured by z with a depth per pixel, at a grid.
TFineOptions SmoothByZ(int32_t grid_r, int32_t grid_s, int32_t threads) {
  TFineOptions o;
  o.GridR = grid_r;
  o.GridS = grid_s;
  o.Depth = TDepthMode::Pixel;
  o.Shading = TShading::Smooth;
  o.ColourBy = TColourBy::Z;
  o.Threads = threads;
  return o;
}

// An angle change keeps the mesh and sorts it again from the order of the
// last sort: each facet keeps its place on the grid, so the picture is the
// one a fresh drawing at the new angle gives.
TEST(SmoothShading, AnAngleChangeOnTheKeptMeshAsAFreshDrawing) {
  const TFineOptions o = SmoothByZ(120, 60, 2);
  TPanelTexts turned = Sphere();
  turned.SpinEditAlfa = "75";
  turned.SpinEditBeta = "-20";
  test::Fixture kept;
  kept.drawing.SetFineOptions(o);
  kept.Redraw(Sphere());
  kept.Redraw(turned);
  ASSERT_TRUE(kept.drawing.MeshWasKept());
  EXPECT_TRUE(kept.drawing.Picture() == DrawPicture(turned, o));
}

// The look's corner colours come from the mesh, the look and the light, not
// from the eye: a view change takes them with the kept mesh, and a change of
// anything else they come from works them out anew. After every change the
// picture is that of a fresh drawing, and so it is after the view change
// that follows it, which keeps them again.
TEST(SmoothShading, TheKeptMeshKeepsItsLookUntilAnythingItComesFromChanges) {
  TFineOptions o = SmoothByZ(90, 45, 3);
  o.Palette = TPalette::Magma;
  // A torus leaning on its side, so that its colours by z, r and s, its
  // light and its colours of either side all show.
  TPanelTexts panel =
      Surface("(6+2.5*cos(s))*cos(r)", "(6+2.5*cos(s))*sin(r)*0.6+r/3",
              "2.5*sin(s)+(6+2.5*cos(s))*sin(r)*0.8", {"0", "6.2832", "0", "6.2832"});
  struct Change {
    const char* what;
    bool kept;  // whether the look's corners are kept
    void (*apply)(TPanelTexts& panel, TFineOptions& options);
    bool build_up = false;  // a build-up runs before the redraw
  };
  const Change changes[] = {
      {"the horizontal angle", true, [](TPanelTexts& p, TFineOptions&) { p.SpinEditAlfa = "75"; }},
      {"the vertical angle and the distance", true,
       [](TPanelTexts& p, TFineOptions&) { p.SpinEditBeta = "-20", p.EditD = "30"; }},
      {"the window", true, [](TPanelTexts& p, TFineOptions&) { p.EditX1 = "-12"; }},
      {"the threads", true, [](TPanelTexts&, TFineOptions& x) { x.Threads = 1; }},
      {"the depth", true, [](TPanelTexts&, TFineOptions& x) { x.Depth = TDepthMode::Sort; }},
      {"the background", true,
       [](TPanelTexts&, TFineOptions& x) {
         x.Background = TRgb{9, 9, 9};
       }},
      {"the light's horizontal angle", false,
       [](TPanelTexts& p, TFineOptions&) { p.EditAlfaLight = "10"; }},
      {"the light's vertical angle", false,
       [](TPanelTexts& p, TFineOptions&) { p.EditBetaLight = "-40"; }},
      {"the palette", false, [](TPanelTexts&, TFineOptions& x) { x.Palette = TPalette::Viridis; }},
      {"the colour by r", false, [](TPanelTexts&, TFineOptions& x) { x.ColourBy = TColourBy::R; }},
      {"the colour by s", false, [](TPanelTexts&, TFineOptions& x) { x.ColourBy = TColourBy::S; }},
      {"the two sides", false,
       [](TPanelTexts&, TFineOptions& x) { x.ColourBy = TColourBy::Sides; }},
      {"the front colour", false,
       [](TPanelTexts&, TFineOptions& x) {
         x.Front = TRgb{200, 40, 90};
       }},
      {"the back colour", false,
       [](TPanelTexts&, TFineOptions& x) {
         x.Back = TRgb{20, 90, 200};
       }},
      {"flat shading", false, [](TPanelTexts&, TFineOptions& x) { x.Shading = TShading::Flat; }},
      {"flat by z", false, [](TPanelTexts&, TFineOptions& x) { x.ColourBy = TColourBy::Z; }},
      {"smooth shading", false,
       [](TPanelTexts&, TFineOptions& x) { x.Shading = TShading::Smooth; }},
      {"the grid", false, [](TPanelTexts&, TFineOptions& x) { x.GridS = 46; }},
      {"the ribbon", false, [](TPanelTexts&, TFineOptions& x) { x.Axis = false; }},
      {"a formula", false, [](TPanelTexts& p, TFineOptions&) { p.EditRovZ = "2.5*sin(s)*2"; }},
      {"a limit", false, [](TPanelTexts& p, TFineOptions&) { p.EditS2 = "5"; }},
      {"a build-up between", false, [](TPanelTexts&, TFineOptions&) {}, true},
  };
  test::Fixture f;
  f.drawing.SetFineOptions(o);
  f.Redraw(panel);
  EXPECT_FALSE(f.drawing.LookWasKept());
  bool turned = false;
  for (const Change& c : changes) {
    c.apply(panel, o);
    f.drawing.SetFineOptions(o);
    if (c.build_up) f.BuildUp(panel);
    f.Redraw(panel);
    EXPECT_TRUE(f.drawing.MeshWasKept() || !c.kept) << c.what;
    EXPECT_EQ(f.drawing.LookWasKept(), c.kept) << c.what;
    EXPECT_TRUE(f.drawing.Picture() == DrawPicture(panel, o)) << c.what;
    turned = !turned;
    panel.SpinEditAlfa = turned ? "140" : "200";
    f.Redraw(panel);
    EXPECT_TRUE(f.drawing.LookWasKept()) << "the view change after " << c.what;
    EXPECT_TRUE(f.drawing.Picture() == DrawPicture(panel, o)) << "the view change after " << c.what;
  }
}

// A grid large enough that the look's corners are worked out on several
// workers (its facets, cells and corners shared among them): the same
// pictures as on one thread, worked out anew, kept through a view change,
// and worked out again for another palette.
TEST(KeptMesh, ALookWorkedOutOnTheWorkersAsOnOne) {
  TFineOptions o = SmoothByZ(256, 130, 4);
  o.Depth = TDepthMode::Sort;
  TPanelTexts panel = Sphere();
  test::Fixture f;
  const auto expect_as_on_one = [&](bool kept, const char* why) {
    f.drawing.SetFineOptions(o);
    f.Redraw(panel);
    EXPECT_EQ(f.drawing.LookWasKept(), kept) << why;
    TFineOptions one = o;
    one.Threads = 1;
    EXPECT_TRUE(f.drawing.Picture() == DrawPicture(panel, one)) << why;
  };
  expect_as_on_one(false, "the first drawing");
  panel.SpinEditAlfa = "120";
  expect_as_on_one(true, "a view change");
  o.Palette = TPalette::Cividis;
  expect_as_on_one(false, "a palette change");
}

// The look changes colours only: on surfaces far beyond the picture, tiny,
// collapsed or faulting, a smooth look coloured by z draws the same
// triangles and ends with the same fault as the designed colours on the same
// road (and, in the sanitizer build, steps outside no range).
TEST(SmoothShading, TheLookChangesNoCountAndNoFault) {
  struct Case {
    const char *x, *y, *z, *distance;
  };
  const Case cases[] = {
      {"1e150*r", "s", "r*s", "40"},
      {"r", "s*1e-200", "1", "40"},
      {"r/0", "s", "r", "40"},
      {"ln(r-2)", "s", "sqrt(s-1)", "40"},
      {"1", "1", "1", "40"},
      {"r", "s", "r*s", "0.5"},
      {"exp(r*300)", "sin(r*s)*4", "s", "40"},
      {"r*1e300", "s*1e300", "r", "1e200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    TPanelTexts panel = Sphere();
    panel.EditRovX = c.x;
    panel.EditRovY = c.y;
    panel.EditRovZ = c.z;
    panel.EditD = c.distance;
    for (const TDepthMode depth : {TDepthMode::Sort, TDepthMode::Pixel}) {
      TFineOptions flat;
      flat.GridR = 40;
      flat.GridS = 20;
      flat.Depth = depth;
      flat.Road = TRoadChoice::General;
      TFineOptions look = flat;
      look.Shading = TShading::Smooth;
      look.ColourBy = TColourBy::Z;
      test::Fixture a, b;
      a.drawing.SetFineOptions(flat);
      b.drawing.SetFineOptions(look);
      const std::string fault_a = test::FaultOf([&] { a.Redraw(panel); });
      const std::string fault_b = test::FaultOf([&] { b.Redraw(panel); });
      EXPECT_EQ(fault_a, fault_b);
      EXPECT_EQ(a.drawing.Stats().Triangles, b.drawing.Stats().Triangles);
      EXPECT_EQ(a.drawing.Stats().Filled, b.drawing.Stats().Filled);
    }
  }
}

}  // namespace
}  // namespace quorvane
