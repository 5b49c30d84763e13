// What quorvane-render exports besides the picture: the mesh of the drawing's
// facets (OBJ, STL) and the build-up's frames.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/evaluator/calcul.h"
#include "io/mesh_io.h"
#include "io/picture_io.h"
#include "support/core_drawing.h"
#include "support/mesh_read.h"
#include "support/picture_read.h"
#include "support/scratch_dir.h"
#include "support/tool_run.h"

namespace quorvane::testing {
namespace {

const std::string Render = QV_RENDER_TOOL;

// The ribbon as it is made: the plane x = 0.05, corners 0 and 2 at y = -0.05,
// corners 1 and 3 at y = 0.05.
bool IsRibbon(const TFacet& f) {
  const auto& k = f.Corners;
  for (const TPoint3D& c : k)
    if (c.x != 0.05) return false;
  return k[0].y == -0.05 && k[1].y == 0.05 && k[2].y == -0.05 && k[3].y == 0.05 &&
         k[0].z == k[1].z && k[2].z == k[3].z && k[2].z - k[0].z == 0.5;
}

bool HasFailedCorner(const TFacet& f) {
  for (const TPoint3D& c : f.Corners)
    if (c.x == FailureValue || c.y == FailureValue || c.z == FailureValue) return true;
  return false;
}

// The store's facets that a mesh should hold, in store order.
std::vector<TFacet> ExpectedFacets(const CoreDrawing& core, bool with_ribbon) {
  std::vector<TFacet> kept;
  for (int32_t i = 0; i < core.drawing.Facets().Size(); ++i) {
    const TFacet& f = core.drawing.Facets()[i];
    if ((with_ribbon || !IsRibbon(f)) && !HasFailedCorner(f)) kept.push_back(f);
  }
  return kept;
}

void ExpectObjHolds(const std::string& path, const std::vector<TFacet>& facets) {
  std::vector<std::array<TPoint3D, 4>> quads;
  std::string error;
  ASSERT_TRUE(ReadObjQuads(path, quads, error)) << error;
  ASSERT_EQ(quads.size(), facets.size());
  for (std::size_t i = 0; i < quads.size(); ++i)
    for (std::size_t k = 0; k < 4; ++k) {
      const TPoint3D& a = quads[i][k];
      const TPoint3D& e = facets[i].Corners[k];
      ASSERT_TRUE(a.x == e.x && a.y == e.y && a.z == e.z) << "facet " << i << " corner " << k;
    }
}

void ExpectStlHolds(const std::string& path, const std::vector<TFacet>& facets) {
  std::vector<TStlTriangle> triangles;
  std::string error;
  ASSERT_TRUE(ReadStl(path, triangles, error)) << error;
  ASSERT_EQ(triangles.size(), 2 * facets.size());
  for (std::size_t i = 0; i < facets.size(); ++i) {
    const auto& k = facets[i].Corners;
    const std::array<TPoint3D, 3> painted[2] = {{k[0], k[1], k[2]}, {k[2], k[3], k[0]}};
    for (std::size_t t = 0; t < 2; ++t) {
      const TStlTriangle& got = triangles[2 * i + t];
      for (std::size_t v = 0; v < 3; ++v) {
        const TPoint3D& e = painted[t][v];
        ASSERT_TRUE(got.Vertices[v][0] == float(e.x) && got.Vertices[v][1] == float(e.y) &&
                    got.Vertices[v][2] == float(e.z))
            << "facet " << i << " triangle " << t << " vertex " << v;
      }
      const auto& n = got.Normal;
      const double length =
          std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
      ASSERT_TRUE(length == 0.0 || std::fabs(length - 1.0) < 1e-6) << "facet " << i;
    }
  }
}

class ExportTest : public ScratchDirTest {};

TEST_F(ExportTest, MeshOfTheDefaultsInBothFormats) {
  const auto core = DrawWithCore(TPanelTexts{});
  struct Case {
    bool with_ribbon;
    std::size_t facets;  // 81 strips of 21, and the 21 ribbon facets
  };
  for (const Case c : {Case{false, 1701}, Case{true, 1722}}) {
    SCOPED_TRACE(c.with_ribbon ? "with the ribbon" : "without the ribbon");
    const std::vector<TFacet> expected = ExpectedFacets(*core, c.with_ribbon);
    ASSERT_EQ(expected.size(), c.facets);
    for (const std::string name : {"mesh.obj", "mesh.STL"}) {
      std::vector<std::string> args = {"--mesh", Path(name)};
      if (c.with_ribbon) args.push_back("--mesh-ribbon");
      const ToolRun run = RunTool(Render, args);
      ASSERT_EQ(run.status, 0) << run.err;
      // Nothing was left out, so nothing is said about it.
      EXPECT_EQ(run.err, "");
      if (name == "mesh.obj")
        ExpectObjHolds(Path(name), expected);
      else
        ExpectStlHolds(Path(name), expected);
    }
  }
}

// LN(r) fails wherever r is not positive: those facets are left out of the
// mesh and counted, the others kept. Written beside the picture, which is the
// redraw's as ever.
TEST_F(ExportTest, FacetsWithAFailedCornerAreLeftOutAndCounted) {
  TPanelTexts panel;
  panel.EditRovZ = "LN(r)";
  const auto core = DrawWithCore(panel);
  ASSERT_FALSE(core->error);
  const std::vector<TFacet> expected = ExpectedFacets(*core, false);
  const std::size_t failed = 1701 - expected.size();
  ASSERT_GT(failed, 0u);
  ASSERT_LT(failed, 1701u);
  const ToolRun run =
      RunTool(Render, {"--z", "LN(r)", "--mesh", Path("ln.obj"), "-o", Path("ln.png")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "quorvane-render: " + Path("ln.obj") + ": " + std::to_string(failed) +
                         " facets left out for a corner at the failure value 1e20\n");
  ExpectObjHolds(Path("ln.obj"), expected);
  EXPECT_TRUE(SamePicture(core->drawing.Picture(), ReadBack(Path("ln.png"))));
}

// A mesh after a fault holds the facets made until then, unsorted.
TEST_F(ExportTest, MeshAfterAFaultHoldsTheFacetsMadeSoFar) {
  TPanelTexts panel;
  panel.EditRovX = "EXP(r*100)";  // overflows once r passes about 7.09
  const auto core = DrawWithCore(panel);
  ASSERT_EQ(core->error, "Floating point overflow");
  const std::vector<TFacet> expected = ExpectedFacets(*core, false);
  ASSERT_GT(expected.size(), 0u);
  const ToolRun run = RunTool(Render, {"--x", panel.EditRovX, "--mesh", Path("fault.obj")});
  EXPECT_EQ(run.status, 1);
  ExpectObjHolds(Path("fault.obj"), expected);
}

// STL holds floats: facets beyond their range cannot be written and are
// counted apart.
TEST_F(ExportTest, StlLeavesOutCoordinatesBeyondFloats) {
  TPanelTexts panel;
  panel.EditRovZ = "r*10^39";
  const auto core = DrawWithCore(panel);
  const std::vector<TFacet> all = ExpectedFacets(*core, false);
  std::vector<TFacet> fitting;
  for (const TFacet& f : all) {
    bool fits = true;
    for (const TPoint3D& c : f.Corners)
      fits = fits && std::fabs(c.z) <= std::numeric_limits<float>::max();
    if (fits) fitting.push_back(f);
  }
  ASSERT_LT(fitting.size(), all.size());
  const ToolRun run = RunTool(Render, {"--z", panel.EditRovZ, "--mesh", Path("big.stl")});
  EXPECT_EQ(run.status, core->error ? 1 : 0) << run.err;
  EXPECT_NE(run.err.find(std::to_string(all.size() - fitting.size()) +
                         " facets left out for a coordinate beyond the range of STL's floats"),
            std::string::npos)
      << run.err;
  ExpectStlHolds(Path("big.stl"), fitting);
}

// Every repaint of the build-up is a frame, numbered from 1; each holds the
// picture as it stood at that repaint, the last the finished build-up.
TEST_F(ExportTest, BuildUpFramesAreThePicturesOfEveryRepaint) {
  const auto core = DrawWithCore(TPanelTexts{}, true);
  ASSERT_EQ(core->repainted.size(), 81u);
  const std::string dir = Path("frames/nested");
  const ToolRun run = RunTool(Render, {"--build-up", "--frames", dir, "-o", Path("last.png")});
  ASSERT_EQ(run.status, 0) << run.err;
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 81u);
  for (std::size_t k = 0; k < core->repainted.size(); ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%03zu.png", k + 1);
    ASSERT_TRUE(SamePicture(core->repainted[k], ReadBack(dir + name))) << name;
  }
  EXPECT_TRUE(SamePicture(core->drawing.Picture(), ReadBack(dir + "/frame-081.png")));
  EXPECT_TRUE(SamePicture(core->drawing.Picture(), ReadBack(Path("last.png"))));

  // The full redraw repaints once: one frame.
  const ToolRun redraw = RunTool(Render, {"--frames", Path("one")});
  ASSERT_EQ(redraw.status, 0) << redraw.err;
  EXPECT_TRUE(SamePicture(DrawWithCore(TPanelTexts{})->drawing.Picture(),
                          ReadBack(Path("one/frame-001.png"))));
  EXPECT_FALSE(std::filesystem::exists(Path("one/frame-002.png")));
}

TEST_F(ExportTest, AFrameThatCannotBeWrittenEndsTheRunWithStatus3) {
  std::ofstream(Path("plain-file")) << "x";
  const ToolRun run = RunTool(Render, {"--build-up", "--frames", Path("plain-file")});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find(Path("plain-file")), std::string::npos) << run.err;
}

// A signal that ends the tool in the middle of a write, whatever the output:
// a file beyond the limit of the file size (ulimit -f, SIGXFSZ), and each
// signal whose default action ends the process, raised as the temporary file
// is flushed. The tool ends by that signal, the old file stays and no
// temporary file is left beside it.
TEST_F(ExportTest, EveryOutputEndedByASignalKeepsTheOldFile) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string file;  // the output the signal stops, which exists before
  };
  const std::vector<Case> cases = {
      {"PNG", {"-o", "old.png"}, "old.png"},
      {"scaled PNG", {"--scale", "2", "-o", "old.png"}, "old.png"},
      {"WebP", {"--turntable", "1", "-o", "old.webp"}, "old.webp"},
      {"frames", {"--frames", "frames"}, "frames/frame-001.png"},
      {"mesh", {"--mesh", "old.obj"}, "old.obj"},
      {"scene", {"--save-scene", "old.quorvane"}, "old.quorvane"},
  };
  // 0: SIGXFSZ from the file size limit.
  const int signals[] = {0,       SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                         SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGXFSZ};
  int run_number = 0;
  for (const Case& c : cases)
    for (const int sig : signals) {
      SCOPED_TRACE(std::string(c.what) +
                   (sig ? std::string(" SIG") + sigabbrev_np(sig) : std::string(" ulimit -f")));
      const std::string dir = Path("run" + std::to_string(run_number++));
      std::filesystem::create_directories(dir + "/frames");
      std::ofstream(dir + "/" + c.file) << "old";
      std::vector<std::string> args = c.args;
      for (std::string& a : args)
        if (a.find('.') != std::string::npos || a == "frames") a = dir + "/" + a;
      ToolSetup setup;
      if (sig == 0) {
        setup.file_size_limit = 64;  // bytes: less than any output's first write
      } else {
        setup.env = {"LD_PRELOAD=" QV_RAISE_AT_FLUSH, "QV_RAISE_AT_FLUSH=" + std::to_string(sig),
                     // a sanitizer's runtime wants to come first; the shim takes no memory
                     "ASAN_OPTIONS=verify_asan_link_order=0"};
      }
      const ToolRun run = RunTool(Render, args, setup);
      EXPECT_EQ(run.signal, sig ? sig : SIGXFSZ) << run.status << " " << run.err;
      std::ifstream in(dir + "/" + c.file);
      std::string old;
      std::getline(in, old);
      EXPECT_EQ(old, "old");
      for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        EXPECT_NE(entry.path().filename().string().rfind(".qv", 0), 0u) << entry.path();
    }
}

}  // namespace
}  // namespace quorvane::testing
