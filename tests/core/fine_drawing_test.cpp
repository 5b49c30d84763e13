// The drawing beyond the designed one: its general road against the designed
// road at the same grid (the same picture, facets, counts, reports and
// fault, on any number of threads), the grid's steps, the ribbon left out,
// and the build-up's frames at a fine grid.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/drawing.h"
#include "core/facets.h"
#include "core/fine_options.h"
#include "core/grid_mesh.h"
#include "core/panel_fields.h"
#include "core/portable.h"
#include "io/scene_file.h"
#include "test_support.h"

namespace quorvane {
namespace {

using test::Fixture;

// The gallery's scenes as panels, by file name.
std::vector<std::pair<std::string, TPanelTexts>> Gallery() {
  std::vector<std::pair<std::string, TPanelTexts>> scenes;
  for (const auto& entry : std::filesystem::directory_iterator(QV_SCENES_DIR)) {
    TScene scene;
    std::string error;
    if (!ReadScene(entry.path().string(), scene, error)) ADD_FAILURE() << error;
    scenes.emplace_back(entry.path().filename().string(), Windows1250Texts(scene.Texts));
  }
  std::sort(scenes.begin(), scenes.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return scenes;
}

// Settings drawn at random from pieces that reach every part of a drawing:
// formulas that give domain errors or overflow at some corners, limits whose
// steps are tiny, negative or huge, eyes near and inside the surface.
TPanelTexts RandomPanel(std::mt19937_64& rng) {
  const auto pick = [&](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
  };
  const std::vector<std::string> formulas = {
      "r",          "s",          "sin(r)*cos(s)", "cos(r)*(2+cos(s))", "ln(r-2)",
      "sqrt(s-1)",  "exp(r*s)",   "r^s",           "1/(r-3)",           "tan(r)*s",
      "exp(r*300)", "sqr(s)-r*r", "sin(r*s)*4",    "arcsin(s/4)",       "5"};
  const std::vector<std::string> limits = {"0", "1", "-2", "3.1416", "6.2832", "4", "1e300", "-1"};
  TPanelTexts p;
  p.EditRovX = pick(formulas);
  p.EditRovY = pick(formulas);
  p.EditRovZ = pick(formulas);
  p.EditR1 = pick(limits);
  p.EditR2 = pick(limits);
  p.EditS1 = pick(limits);
  p.EditS2 = pick(limits);
  p.EditD = pick({"40", "3", "0.5", "100", "1e200"});
  p.SpinEditAlfa = pick({"0", "30", "45", "90", "75"});
  p.SpinEditBeta = pick({"0", "25", "60", "90"});
  return p;
}

// Everything a drawing leaves that anyone reads.
struct TOutcome {
  std::vector<uint8_t> Picture;
  std::vector<TFacet> Facets;
  int32_t FacetCount = 0;
  TDrawStats Stats;
  std::array<TFormulaReport, 3> Reports;
  std::optional<std::string> Fault;
  TFaultPlace FaultPlace;
};

TOutcome Outcome(const Fixture& f) {
  TOutcome o;
  const TPicture& p = f.drawing.Picture();
  for (int32_t y = 0; y < p.Height(); ++y)
    o.Picture.insert(o.Picture.end(), p.ScanLine(y), p.ScanLine(y) + 3 * p.Width());
  for (int32_t i = 0; i < f.drawing.Facets().Size(); ++i)
    o.Facets.push_back(f.drawing.Facets().Facet(i));
  o.FacetCount = f.drawing.Facets().Size();
  o.Stats = f.drawing.Stats();
  o.Reports = f.drawing.Reports();
  o.Fault = f.drawing.Fault();
  return o;
}

// Draws in the fixture, a fault kept in the drawing's Fault.
void DrawIn(Fixture& f, const TPanelTexts& panel, bool build_up = false) {
  try {
    build_up ? f.BuildUp(panel) : f.Redraw(panel);
  } catch (const FloatFault&) {
  }
}

TOutcome Draw(const TPanelTexts& panel, const TFineOptions& options, bool build_up = false) {
  Fixture f;
  f.drawing.SetFineOptions(options);
  DrawIn(f, panel, build_up);
  return Outcome(f);
}

void ExpectSame(const TOutcome& a, const TOutcome& b, const std::string& why) {
  EXPECT_EQ(a.Fault, b.Fault) << why;
  EXPECT_EQ(a.FaultPlace.Where, b.FaultPlace.Where) << why;
  EXPECT_EQ(a.FaultPlace.Field, b.FaultPlace.Field) << why;
  EXPECT_EQ(a.FaultPlace.Step, b.FaultPlace.Step) << why;
  EXPECT_EQ(ShortestDigits(a.FaultPlace.R), ShortestDigits(b.FaultPlace.R)) << why;
  EXPECT_EQ(ShortestDigits(a.FaultPlace.S), ShortestDigits(b.FaultPlace.S)) << why;
  EXPECT_EQ(a.FacetCount, b.FacetCount) << why;
  EXPECT_EQ(a.Stats.Strips, b.Stats.Strips) << why;
  EXPECT_EQ(a.Stats.Triangles, b.Stats.Triangles) << why;
  EXPECT_EQ(a.Stats.Filled, b.Stats.Filled) << why;
  EXPECT_EQ(a.Stats.Paintings, b.Stats.Paintings) << why;
  EXPECT_EQ(a.Stats.Sorts, b.Stats.Sorts) << why;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(a.Reports[i].Failed(), b.Reports[i].Failed()) << why << " formula " << i;
    EXPECT_EQ(a.Reports[i].Message, b.Reports[i].Message) << why << " formula " << i;
    EXPECT_EQ(a.Reports[i].R, b.Reports[i].R) << why << " formula " << i;
    EXPECT_EQ(a.Reports[i].S, b.Reports[i].S) << why << " formula " << i;
  }
  ASSERT_EQ(a.Facets.size(), b.Facets.size()) << why;
  EXPECT_TRUE(a.Facets.empty() ||
              std::memcmp(a.Facets.data(), b.Facets.data(), a.Facets.size() * sizeof(TFacet)) == 0)
      << why << ": the facets differ";
  EXPECT_TRUE(a.Picture == b.Picture) << why << ": the pictures differ";
}

TFineOptions Options(int32_t grid_r, int32_t grid_s, TRoadChoice road, int32_t threads) {
  TFineOptions o;
  o.GridR = grid_r;
  o.GridS = grid_s;
  o.Road = road;
  o.Threads = threads;
  return o;
}

TEST(FineOptions, TheDefaultsAreTheDesignedDrawing) {
  const TFineOptions o;
  EXPECT_TRUE(IsDesignedDrawing(o));
  EXPECT_TRUE(TakesDesignedRoad(o));
  EXPECT_EQ(o.GridR, 80);
  EXPECT_EQ(o.GridS, 20);
  EXPECT_TRUE(o.Axis);
  EXPECT_EQ(o.Depth, TDepthMode::Sort);
  EXPECT_TRUE(IsDesignedDrawing(TDrawing().FineOptions()));
  EXPECT_TRUE(IsDesignedPicture(o));
  // Without the ribbon the designed road draws, not the designed picture.
  TFineOptions no_axis;
  no_axis.Axis = false;
  EXPECT_TRUE(TakesDesignedRoad(no_axis));
  EXPECT_FALSE(IsDesignedPicture(no_axis));
  // A drawing with the defaults and one told to take the designed road are
  // one and the same, the ribbon and the designed store's count included.
  ExpectSame(Draw({}, TFineOptions{}), Draw({}, Options(80, 20, TRoadChoice::Designed, 1)),
             "defaults");
  EXPECT_EQ(Draw({}, TFineOptions{}).FacetCount, 1722);
}

// The general road sorted draws what the designed road draws at the same
// grid, on any number of threads: the gallery at the designed grid and at a
// finer one.
TEST(GeneralRoad, TheGalleryAsTheDesignedRoadOnAnyThreads) {
  for (const auto& [name, panel] : Gallery())
    for (const auto& [r, s] : {std::pair{80, 20}, std::pair{203, 47}}) {
      const TOutcome designed = Draw(panel, Options(r, s, TRoadChoice::Designed, 1));
      EXPECT_EQ(designed.Fault, std::nullopt) << name;
      for (const int32_t threads : {1, 2, 3, 16})
        ExpectSame(Draw(panel, Options(r, s, TRoadChoice::General, threads)), designed,
                   name + " at " + std::to_string(r) + "," + std::to_string(s) + " on " +
                       std::to_string(threads) + " threads");
    }
}

// The fill takes the picture's rows a block at a time on each thread: a
// surface whose triangles are tall, crossing many blocks, among small ones,
// and the default surface at a grid whose triangles cover a pixel or four,
// sorted as the designed road draws them, and with a depth per pixel as one
// thread, which fills every triangle whole in turn, draws them.
TEST(GeneralRoad, TallSmallAndTinyTrianglesAsOnOneThread) {
  TPanelTexts zigzag;
  zigzag.EditRovX = "sin(r*60)*9*s/6.28";
  zigzag.EditRovY = "cos(r)*(1+s)";
  const struct {
    TPanelTexts panel;
    int32_t r, s;
  } cases[] = {{zigzag, 300, 40}, {zigzag, 97, 181}, {TPanelTexts{}, 640, 150}};
  for (const auto& [panel, r, s] : cases) {
    const std::string grid = std::to_string(r) + "," + std::to_string(s);
    const TOutcome designed = Draw(panel, Options(r, s, TRoadChoice::Designed, 1));
    EXPECT_EQ(designed.Fault, std::nullopt) << grid;
    TFineOptions pixel = Options(r, s, TRoadChoice::General, 1);
    pixel.Depth = TDepthMode::Pixel;
    const TOutcome one = Draw(panel, pixel);
    EXPECT_FALSE(one.Picture == designed.Picture) << grid << ": the depth per pixel changes it";
    for (const int32_t threads : {1, 2, 3, 7}) {
      const std::string on = grid + " on " + std::to_string(threads) + " threads";
      ExpectSame(Draw(panel, Options(r, s, TRoadChoice::General, threads)), designed, on);
      if (threads == 1) continue;
      pixel.Threads = threads;
      ExpectSame(Draw(panel, pixel), one, on + ", depth per pixel");
    }
  }
}

// Random settings, many of them faulting in the mesh or the painting: the
// same first fault, the picture as it was left, the counts and the first
// message of each formula.
TEST(GeneralRoad, RandomSettingsAndFaultsAsTheDesignedRoad) {
  std::mt19937_64 rng(2022);
  int32_t faults = 0, messages = 0;
  for (int32_t run = 0; run < 60; ++run) {
    const TPanelTexts panel = RandomPanel(rng);
    const int32_t r = std::uniform_int_distribution<int32_t>(1, 120)(rng);
    const int32_t s = std::uniform_int_distribution<int32_t>(1, 60)(rng);
    const TOutcome designed = Draw(panel, Options(r, s, TRoadChoice::Designed, 1));
    faults += designed.Fault ? 1 : 0;
    messages +=
        designed.Reports[0].Failed() || designed.Reports[1].Failed() || designed.Reports[2].Failed()
            ? 1
            : 0;
    const std::string why = "run " + std::to_string(run) + ": " + panel.EditRovX + " | " +
                            panel.EditRovY + " | " + panel.EditRovZ + " r " + panel.EditR1 + ".." +
                            panel.EditR2 + " s " + panel.EditS1 + ".." + panel.EditS2 + " d " +
                            panel.EditD;
    const TCalculForm designed_form = [&] {
      Fixture f;
      f.drawing.SetFineOptions(Options(r, s, TRoadChoice::Designed, 1));
      DrawIn(f, panel);
      return f.drawing.CalculForm();
    }();
    for (const int32_t threads : {1, 2, 3, 7}) {
      Fixture f;
      f.drawing.SetFineOptions(Options(r, s, TRoadChoice::General, threads));
      DrawIn(f, panel);
      const std::string on = why + " on " + std::to_string(threads) + " threads";
      ExpectSame(Outcome(f), designed, on);
      // The evaluator's R and S as the mesh left them, at its fault too.
      EXPECT_EQ(f.drawing.CalculForm().R, designed_form.R) << on;
      EXPECT_EQ(f.drawing.CalculForm().S, designed_form.S) << on;
    }
  }
  // The table reaches both kinds of ending.
  EXPECT_GT(faults, 5);
  EXPECT_GT(messages, 2);
}

// Steps of r or of s that overflow, which no panel reaches (its limits end
// far inside the Double range), made on the mesh's own view: of s in the
// first strip, of r in the first or a later strip (whose steps of s the grid
// mesh takes from the first), at a few strips of many facets each, which
// several workers share; and strips of tiny steps of r until the store is
// full, its last strip cut short. The grid mesh meets the designed mesh's
// fault, with its facets, strips, messages and R and S.
TEST(GridMesh, OverflowingStepsOfROrSAsTheDesignedMesh) {
  struct TCase {
    double r1, r2, dr, s1, s2, ds;
    bool faults;
    int32_t facets;  // at least
  };
  constexpr double kMax = std::numeric_limits<double>::max();
  const TCase cases[] = {
      {1.6e308, kMax, 0.99e307, 0.0, 1.0, 1.0 / 1500, true, 1500},  // r's, in the second strip
      {1.5e308, kMax, 0.99e307, 0.0, 1.0, 1.0 / 1000, true, 3000},  // r's, in a later strip
      {0.0, 1.0, 0.5, 1.6e308, kMax, 5e303, true, 3000},            // s's, in the first strip
      {1.75e308, kMax, 0.5e307, -1.0, 1.0, 1.0 / 2000, true, 0},    // r's, in the first facet
      {1.6e308, kMax, 1e292, 0.0, 1.0, 1.0 / 1500, false, 7000},    // the store full
  };
  for (const TCase& c : cases) {
    TDraw3D v;
    v.R1 = c.r1, v.R2 = c.r2, v.RStep = c.dr;
    v.S1 = c.s1, v.S2 = c.s2, v.SStep = c.ds;
    v.Eye = {30.0, 20.0, 10.0};
    const std::string why = "r from " + ShortestDigits(c.r1) + " by " + ShortestDigits(c.dr) +
                            ", s from " + ShortestDigits(c.s1) + " by " + ShortestDigits(c.ds);
    const auto make = [&](TFacetStore& store, TCalculForm& form, TSurfaceFormulas& formulas,
                          TDrawStats& stats, int32_t threads) -> std::optional<FloatFault> {
      // The designed mesh in the designed store, the grid's in a compact one
      // on an even number of threads.
      store.SetRoom(8000, threads > 0 && threads % 2 == 0);
      formulas.SetTexts("sin(r)", "cos(s)", "sin(s)*cos(r)");
      formulas.Record();
      try {
        InFaultStep(TFaultStep::MakingMesh, [&] {
          if (threads == 0)
            BuildMesh(store, v, form, formulas, stats);
          else
            BuildGridMesh(store, v, form, formulas, stats, threads);
        });
      } catch (const FloatFault& fault) {
        return fault;
      }
      return std::nullopt;
    };
    TFacetStore designed_store;
    TCalculForm designed_form;
    TSurfaceFormulas designed_formulas;
    TDrawStats designed_stats;
    const std::optional<FloatFault> designed =
        make(designed_store, designed_form, designed_formulas, designed_stats, 0);
    EXPECT_EQ(designed.has_value(), c.faults) << why;
    EXPECT_GE(designed_store.Size(), c.facets) << why;
    for (const int32_t threads : {1, 2, 3, 7}) {
      TFacetStore store;
      TCalculForm form;
      TSurfaceFormulas formulas;
      TDrawStats stats;
      const std::optional<FloatFault> fault = make(store, form, formulas, stats, threads);
      const std::string on = why + " on " + std::to_string(threads) + " threads";
      ASSERT_EQ(fault.has_value(), designed.has_value()) << on;
      if (fault) {
        EXPECT_EQ(fault->Kind(), designed->Kind()) << on;
        EXPECT_EQ(fault->Place().Where, designed->Place().Where) << on;
        EXPECT_EQ(fault->Place().Step, designed->Place().Step) << on;
      }
      EXPECT_EQ(stats.Strips, designed_stats.Strips) << on;
      EXPECT_EQ(BitCast<uint64_t>(form.R), BitCast<uint64_t>(designed_form.R)) << on;
      EXPECT_EQ(BitCast<uint64_t>(form.S), BitCast<uint64_t>(designed_form.S)) << on;
      ASSERT_EQ(store.Size(), designed_store.Size()) << on;
      EXPECT_TRUE(test::SameFacets(store, designed_store)) << on << ": the facets differ";
    }
  }
}

// A compact store holds a corner once where the facets that meet there have
// it at bit-equal parameters (r and s as the mesh's steps leave them), and
// apart where they do not. With x = r and y = s every corner shows its
// parameters, so a corner shared where they differ shows. At the default
// limits and at others whose steps of s give (s + ds) - ds != s at some s,
// and with a first message or the first fault at a corner inside the grid,
// which four facets share, the grid's mesh in a compact store on 1 to 7
// threads holds what the designed mesh holds in the designed store: the
// same facets, messages, fault, strips, R and S.
TEST(GridMesh, CornersSharedExactlyWhereTheirParametersAreBitEqual) {
  const struct {
    double r1, r2, s1, s2;
    const char *x, *y, *z, *why;
    bool faults;
  } cases[] = {
      {-7, 7, 0, 6.28, "r", "s", "sin(r)*cos(s)", "the default limits", false},
      {-7.3, 6.9, 0.001, 1.1, "r", "s", "r*s", "odd limits", false},
      {-7, 7, 0, 6.28, "r", "s", "ln(2-r*s)", "a first message inside", false},
      {-7, 7, 0, 6.28, "exp(r*s*50)", "s", "r", "a fault inside", true},
  };
  constexpr int32_t kR = 200, kS = 150, kRoom = (kR + 2) * (kS + 2);
  for (const auto& c : cases) {
    TDraw3D v;
    v.R1 = c.r1, v.R2 = c.r2, v.RStep = (c.r2 - c.r1) / kR;
    v.S1 = c.s1, v.S2 = c.s2, v.SStep = (c.s2 - c.s1) / kS;
    v.Eye = {30.0, 20.0, 10.0};
    // The steps of s along a strip, as the mesh takes them: some do not give
    // back the s they began at.
    int32_t apart = 0;
    for (double at = v.S1; at <= v.S2; at = (at + v.SStep) - v.SStep + v.SStep)
      apart += (at + v.SStep) - v.SStep != at ? 1 : 0;
    EXPECT_GT(apart, 0) << c.why;
    struct TMade {
      TFacetStore store;
      TCalculForm form;
      TSurfaceFormulas formulas;
      TDrawStats stats;
      std::optional<FloatFault> fault;
    };
    const auto make = [&](TMade& m, int32_t threads) {
      m.store.SetRoom(kRoom, threads > 0);
      m.formulas.SetTexts(c.x, c.y, c.z);
      m.formulas.Record();
      try {
        InFaultStep(TFaultStep::MakingMesh, [&] {
          if (threads == 0)
            BuildMesh(m.store, v, m.form, m.formulas, m.stats);
          else
            BuildGridMesh(m.store, v, m.form, m.formulas, m.stats, threads);
        });
      } catch (const FloatFault& fault) {
        m.fault = fault;
      }
    };
    TMade designed;
    make(designed, 0);
    ASSERT_FALSE(designed.store.Compact());
    EXPECT_EQ(designed.fault.has_value(), c.faults) << c.why;
    const bool messages = designed.formulas.Reports()[2].Failed();
    EXPECT_EQ(messages, std::string(c.why) == "a first message inside") << c.why;
    for (const int32_t threads : {1, 2, 3, 7}) {
      TMade m;
      make(m, threads);
      const std::string on = std::string(c.why) + " on " + std::to_string(threads) + " threads";
      ASSERT_TRUE(m.store.Compact()) << on;
      ASSERT_EQ(m.fault.has_value(), designed.fault.has_value()) << on;
      if (m.fault) {
        EXPECT_EQ(m.fault->Kind(), designed.fault->Kind()) << on;
        EXPECT_EQ(m.fault->Place().R, designed.fault->Place().R) << on;
        EXPECT_EQ(m.fault->Place().S, designed.fault->Place().S) << on;
      }
      for (std::size_t i = 0; i < 3; ++i) {
        const TFormulaReport &got = m.formulas.Reports()[i], &want = designed.formulas.Reports()[i];
        EXPECT_EQ(got.Message, want.Message) << on << ", formula " << i;
        EXPECT_EQ(BitCast<uint64_t>(got.R), BitCast<uint64_t>(want.R)) << on;
        EXPECT_EQ(BitCast<uint64_t>(got.S), BitCast<uint64_t>(want.S)) << on;
      }
      EXPECT_EQ(m.stats.Strips, designed.stats.Strips) << on;
      EXPECT_EQ(BitCast<uint64_t>(m.form.R), BitCast<uint64_t>(designed.form.R)) << on;
      EXPECT_EQ(BitCast<uint64_t>(m.form.S), BitCast<uint64_t>(designed.form.S)) << on;
      ASSERT_EQ(m.store.Size(), designed.store.Size()) << on;
      const std::vector<TFacet> got = test::HeldFacets(m.store),
                                want = test::HeldFacets(designed.store);
      for (std::size_t k = 0; k < got.size(); ++k)
        ASSERT_EQ(std::memcmp(&got[k], &want[k], sizeof(TFacet)), 0) << on << ": facet " << k;
      // Most corners are shared: each facet the mesh plans has its corner 2
      // (those after a fault too), and the corners of a facet's own beyond
      // it are a few a strip (where the steps of s do not give back s, at a
      // strip's first facet, along the first strip and where a worker's
      // facets begin).
      EXPECT_LT(m.store.Points(), (kR + 1) * (kS + 1) * 11 / 10) << on;
    }
  }
}

// A full redraw that changes only the view (the angles, the distance, the
// light, the window) takes the mesh of the one before and draws what a
// drawing made anew draws, ties among the new depths ordered as the store
// was made, on any number of threads: random settings, many faulting, each
// drawn and then drawn again from other views.
TEST(KeptMesh, AViewChangeDrawsAsADrawingMadeAnew) {
  std::mt19937_64 rng(2023);
  const auto pick = [&](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
  };
  int32_t kept = 0;
  for (int32_t run = 0; run < 30; ++run) {
    TPanelTexts panel = RandomPanel(rng);
    TFineOptions o = Options(std::uniform_int_distribution<int32_t>(1, 90)(rng),
                             std::uniform_int_distribution<int32_t>(1, 40)(rng),
                             TRoadChoice::ByOptions, run % 2 == 0 ? 1 : 3);
    o.Depth = run % 3 == 0 ? TDepthMode::Sort : TDepthMode::Pixel;
    o.Axis = run % 5 != 0;
    Fixture f;
    f.drawing.SetFineOptions(o);
    DrawIn(f, panel);
    // Whether a drawing made its whole mesh: it ended in the painting or
    // without a fault.
    const auto painted = [](const TDrawing& d) {
      const TFaultPlace& at = d.FaultPlace();
      return !d.Fault() || (at.Where == TFaultPlace::TWhere::Step &&
                            (at.Step == TFaultStep::Shading || at.Step == TFaultStep::Projecting));
    };
    const auto whole_mesh = [&] { return painted(f.drawing); };
    bool had_whole_mesh = whole_mesh();
    for (int32_t change = 0; change < 3; ++change) {
      panel.SpinEditAlfa = pick({"0", "20", "45", "90"});
      panel.SpinEditBeta = pick({"0", "35", "60", "90"});
      panel.EditD = pick({"40", "3", "25", "1e160"});
      panel.EditAlfaLight = pick({"60", "10", "200"});
      panel.EditX1 = pick({"-10", "-3"});
      panel.EditY2 = pick({"8", "30"});
      DrawIn(f, panel);
      kept += f.drawing.MeshWasKept() ? 1 : 0;
      const std::string why = "run " + std::to_string(run) + " change " + std::to_string(change) +
                              ": " + panel.EditRovX + " | " + panel.EditRovY + " | " +
                              panel.EditRovZ + " d " + panel.EditD;
      EXPECT_EQ(f.drawing.MeshWasKept(), had_whole_mesh && panel.EditD != "1e160") << why;
      had_whole_mesh = whole_mesh();
      Fixture anew;
      anew.drawing.SetFineOptions(o);
      DrawIn(anew, panel);
      ExpectSame(Outcome(f), Outcome(anew), why);
      // The evaluator's R and S as the mesh left them (a fault before the
      // mesh's end leaves them as the drawing before did, or where it arose).
      if (painted(anew.drawing)) {
        EXPECT_EQ(f.drawing.CalculForm().R, anew.drawing.CalculForm().R) << why;
        EXPECT_EQ(f.drawing.CalculForm().S, anew.drawing.CalculForm().S) << why;
      }
    }
  }
  EXPECT_GT(kept, 20);
}

// A grid whose sort gives its large buffers back before the painting (a full
// redraw of 160,000 facets): the angle changes after it sort the kept mesh
// again, on one thread and on several, as a drawing made anew sorts it.
TEST(KeptMesh, ALargeGridSortsAgainAfterGivingItsBuffersBack) {
  TPanelTexts panel;
  TFineOptions o = Options(400, 400, TRoadChoice::ByOptions, 1);
  o.Depth = TDepthMode::Pixel;
  for (const int32_t threads : {1, 3}) {
    o.Threads = threads;
    Fixture f;
    f.drawing.SetFineOptions(o);
    DrawIn(f, panel);
    for (const char* alfa : {"20", "70"}) {
      panel.SpinEditAlfa = alfa;
      DrawIn(f, panel);
      const std::string why = std::string("alfa ") + alfa + " on " + std::to_string(threads);
      EXPECT_TRUE(f.drawing.MeshWasKept()) << why;
      ExpectSame(Outcome(f), Draw(panel, o), why);
    }
  }
}

// The mesh is made anew when anything it is made from changes, after a
// build-up, and after a drawing whose mesh faulted; an eye whose depths
// overflow makes it anew too, which meets that fault where a drawing does.
TEST(KeptMesh, MadeAnewWhenItsSettingsChange) {
  TFineOptions o = Options(120, 30, TRoadChoice::ByOptions, 2);
  o.Depth = TDepthMode::Pixel;
  Fixture f;
  f.drawing.SetFineOptions(o);
  TPanelTexts panel;
  f.Redraw(panel);
  EXPECT_FALSE(f.drawing.MeshWasKept());
  panel.SpinEditAlfa = "30";
  f.Redraw(panel);
  EXPECT_TRUE(f.drawing.MeshWasKept());
  const auto again = [&](const std::string& why, auto&& change) {
    change();
    DrawIn(f, panel);
    EXPECT_FALSE(f.drawing.MeshWasKept()) << why;
    Fixture anew;
    anew.drawing.SetFineOptions(f.drawing.FineOptions());
    DrawIn(anew, panel);
    ExpectSame(Outcome(f), Outcome(anew), why);
    DrawIn(f, panel);  // kept again, unless the mesh faulted
  };
  again("formula", [&] { panel.EditRovZ = "r/2"; });
  again("limit", [&] { panel.EditS2 = "3"; });
  again("grid", [&] { o.GridS = 31, f.drawing.SetFineOptions(o); });
  again("ribbon", [&] { o.Axis = false, f.drawing.SetFineOptions(o); });
  again("after a build-up", [&] { DrawIn(f, panel, true); });
  again("depths that overflow", [&] { panel.EditD = "1e160"; });
  EXPECT_EQ(f.drawing.Fault(), Draw(panel, o).Fault);
  EXPECT_TRUE(f.drawing.Fault().has_value());
  panel.EditD = "40";
  again("after a fault in the mesh's depths", [] {});
  EXPECT_TRUE(f.drawing.MeshWasKept());
}

// A grid divides the ranges into its steps; the ribbon is left out on
// either road when asked.
TEST(FineOptions, TheGridsStepsAndTheRibbonLeftOut) {
  TFineOptions o = Options(1000, 250, TRoadChoice::ByOptions, 2);
  const TOutcome fine = Draw({}, o);
  // The default r range's steps add up to a little more than its end, so the
  // strip at r2 itself is not made (at 80 steps it is).
  EXPECT_EQ(fine.Stats.Strips, 1000);
  EXPECT_EQ(fine.FacetCount, 21 + 1000 * 251);
  o.Axis = false;
  EXPECT_EQ(Draw({}, o).FacetCount, 1000 * 251);
  TFineOptions designed;
  designed.Axis = false;
  const TOutcome without = Draw({}, designed);
  EXPECT_EQ(without.FacetCount, 1722 - 21);
  // Without the ribbon no facet is the ribbon's.
  for (const TFacet& f : without.Facets) EXPECT_FALSE(IsAxisRibbonFacet(f));
}

// The store grows with the grid and goes back to the designed room for the
// designed drawing.
TEST(FineOptions, TheStoreGrowsWithTheGrid) {
  Fixture f;
  f.drawing.SetFineOptions(Options(500, 200, TRoadChoice::ByOptions, 2));
  f.Redraw();
  EXPECT_GE(f.drawing.Facets().Room(), 501 * 201 + 21);
  f.drawing.SetFineOptions(TFineOptions{});
  f.Redraw();
  EXPECT_EQ(f.drawing.Facets().Room(), TFacetStore::Capacity);
}

// The build-up at a fine grid: at most about 100 frames of grouped strips,
// the first one (the ribbon and the first strip) held, the last showing the
// whole surface as the full redraw does; the same on any number of threads.
TEST(FineBuildUp, GroupsItsStripsIntoAtMostAHundredFrames) {
  for (const TDepthMode depth : {TDepthMode::Sort, TDepthMode::Pixel}) {
    TFineOptions o = Options(400, 10, TRoadChoice::ByOptions, 1);
    o.Depth = depth;
    Fixture f;
    f.drawing.SetFineOptions(o);
    f.BuildUp();
    EXPECT_LE(f.drawing.Stats().Frames, 101);
    EXPECT_GE(f.drawing.Stats().Frames, 90);
    EXPECT_EQ(f.drawing.Stats().Repaints, f.drawing.Stats().Frames);
    EXPECT_EQ(std::count(f.window.calls.begin(), f.window.calls.end(), "pause 3000"), 1);
    EXPECT_EQ(f.window.calls[2], "pause 3000");
    const TOutcome one = Draw({}, o, true);
    o.Threads = 3;
    const TOutcome three = Draw({}, o, true);
    EXPECT_TRUE(one.Picture == three.Picture);
    EXPECT_EQ(one.Stats.Filled, three.Stats.Filled);
  }
}

// The fine build-up evaluates each frame's strips on the threads: random
// settings, many faulting in the mesh or between its strips, give the same
// frames' last picture, facets, counts, messages and fault, placed alike, on
// any number of threads.
TEST(FineBuildUp, RandomSettingsOnAnyThreads) {
  std::mt19937_64 rng(2024);
  int32_t faults = 0;
  for (int32_t run = 0; run < 30; ++run) {
    const TPanelTexts panel = RandomPanel(rng);
    TFineOptions o =
        Options(std::uniform_int_distribution<int32_t>(100, 400)(rng),
                std::uniform_int_distribution<int32_t>(1, 30)(rng), TRoadChoice::ByOptions, 1);
    o.Depth = run % 2 == 0 ? TDepthMode::Sort : TDepthMode::Pixel;
    Fixture one;
    one.drawing.SetFineOptions(o);
    DrawIn(one, panel, true);
    faults += one.drawing.Fault() ? 1 : 0;
    for (const int32_t threads : {2, 7}) {
      o.Threads = threads;
      Fixture many;
      many.drawing.SetFineOptions(o);
      DrawIn(many, panel, true);
      const std::string why = "run " + std::to_string(run) + " on " + std::to_string(threads);
      ExpectSame(Outcome(many), Outcome(one), why);
      EXPECT_EQ(many.drawing.Stats().Frames, one.drawing.Stats().Frames) << why;
      EXPECT_EQ(many.window.calls, one.window.calls) << why;
      EXPECT_EQ(FaultPlaceWords(many.drawing.FaultPlace(), panel),
                FaultPlaceWords(one.drawing.FaultPlace(), panel))
          << why;
      EXPECT_EQ(many.drawing.CalculForm().R, one.drawing.CalculForm().R) << why;
    }
  }
  EXPECT_GT(faults, 5);
}

TEST(FineOptions, TheOptionsTextsAndTheirErrors) {
  struct Case {
    const char* text;
    bool ok;
    int32_t r, s;
  };
  const Case grids[] = {
      {"80,20", true, 80, 20},    {"1000,250", true, 1000, 250},
      {"1,1", true, 1, 1},        {"2047,2047", true, 2047, 2047},
      {"2048,2047", false, 0, 0}, {"4095,1023", true, 4095, 1023},
      {"4194303,1", false, 0, 0}, {"2097151,1", true, 2097151, 1},
      {"0,20", false, 0, 0},      {"80,0", false, 0, 0},
      {"-80,20", false, 0, 0},    {"80", false, 0, 0},
      {"80,20,3", false, 0, 0},   {"a,b", false, 0, 0},
      {"", false, 0, 0},          {"80, 20", false, 0, 0},
      {"+80,20", false, 0, 0},    {"99999999999999999999,1", false, 0, 0},
  };
  for (const Case& c : grids) {
    TFineOptions o;
    const std::optional<std::string> error = ParseGrid(c.text, o);
    EXPECT_EQ(!error, c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(o.GridR, c.r) << c.text;
      EXPECT_EQ(o.GridS, c.s) << c.text;
    } else {
      EXPECT_NE(error->find("--grid"), std::string::npos) << *error;
    }
  }
  TFineOptions o;
  EXPECT_FALSE(ParseDepthMode("pixel", o));
  EXPECT_EQ(o.Depth, TDepthMode::Pixel);
  EXPECT_TRUE(ParseDepthMode("Pixel", o));
  for (const char* bad : {"0", "-1", "x", "257", "", "2.5"})
    EXPECT_TRUE(ParseThreads(bad, o)) << bad;
  EXPECT_FALSE(ParseThreads("256", o));
  EXPECT_EQ(o.Threads, 256);
  EXPECT_GE(DrawingThreads(TFineOptions{}), 1);
}

}  // namespace
}  // namespace quorvane
