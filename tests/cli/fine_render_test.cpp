// quorvane-render's fine-picture options: the designed picture with the
// defaults spelt out, the same files on any number of threads, and their
// usage errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/panel_fields.h"
#include "io/icon.h"
#include "io/scene_file.h"
#include "support/core_drawing.h"
#include "support/recording_window.h"
#include "support/scratch_dir.h"
#include "support/tool_run.h"

namespace quorvane::testing {
namespace {

const std::string Render = QV_RENDER_TOOL;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FineRenderTest : public ScratchDirTest {};

#ifdef QV_OWN_LIBGOMP
// The drawing's workers sleep while they wait (libgomp spins no more)
// unless the user chose a wait policy, which is kept.
TEST_F(FineRenderTest, WorkersSleepWhileTheyWaitUnlessTheUserChose) {
  const auto spin_count = [&](const std::string& policy) {
    ToolSetup setup;
    setup.env = {"OMP_DISPLAY_ENV=verbose", "OMP_WAIT_POLICY=" + policy};
    const ToolRun run =
        RunTool(Render, {"--grid", "100,25", "--threads", "2", "-o", Path("f.png")}, setup);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string key = "GOMP_SPINCOUNT = '";
    const std::size_t at = run.err.find(key);
    if (at == std::string::npos) return std::string("(not shown) ") + run.err;
    return run.err.substr(at + key.size(), run.err.find('\'', at + key.size()) - at - key.size());
  };
  EXPECT_EQ(spin_count(""), "0");
  EXPECT_EQ(spin_count("passive"), "0");
  EXPECT_NE(spin_count("active"), "0");
}
#endif

// The designed settings spelt out draw the reference pictures, byte for
// byte, whatever the threads.
TEST_F(FineRenderTest, TheDesignedOptionsDrawTheReferencePictures) {
  for (const auto& [road, reference] :
       {std::pair<std::string, std::string>{"", "default-redraw.png"},
        {"--build-up", "default-buildup.png"}}) {
    const TPicture expected = ReadBack(std::string(QV_TEST_DATA_DIR) + "/" + reference);
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, {"--grid", "80,20", "--depth", "sort", "--threads", "3"}}) {
      std::vector<std::string> args = {"-o", Path("designed.png")};
      if (!road.empty()) args.push_back(road);
      args.insert(args.end(), options.begin(), options.end());
      const ToolRun run = RunTool(Render, args);
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(SamePicture(expected, ReadBack(Path("designed.png")))) << reference;
    }
  }
}

// A fine grid drawn either way writes the same picture, stats and mesh on
// one thread and on several.
TEST_F(FineRenderTest, TheSameFilesOnAnyNumberOfThreads) {
  const std::string klein = std::string(QV_SCENES_DIR) + "/klein-bottle.quorvane";
  TScene scene;
  std::string error;
  ASSERT_TRUE(ReadScene(klein, scene, error)) << error;
  // The grid's strips of 76 facets (the 300 steps of r add up to a little
  // beyond r2, so the strip at r2 is not made), and the ribbon's 21 when the
  // scene's look shows it.
  const int facets = (scene.Look.Axis ? 21 : 0) + 300 * 76;
  for (const std::string depth : {"sort", "pixel"}) {
    std::string first_stats, first_picture, first_mesh;
    for (const std::string threads : {"1", "2", "5"}) {
      SCOPED_TRACE(depth + " on " + threads);
      std::vector<std::string> args = {"--scene", klein,         "--grid", "300,75", "--depth",
                                       depth,     "--threads",   threads,  "-o",     Path("k.png"),
                                       "--mesh",  Path("k.obj"), "--stats"};
      // Depth per pixel with the look that blends across the triangles.
      if (depth == "pixel")
        args.insert(args.end(), {"--shading", "smooth", "--colour", "z", "--palette", "magma"});
      const ToolRun run = RunTool(Render, args);
      ASSERT_EQ(run.status, 0) << run.err;
      if (first_stats.empty()) {
        first_stats = run.out;
        first_picture = Bytes(Path("k.png"));
        first_mesh = Bytes(Path("k.obj"));
        EXPECT_NE(run.out.find("\"facets\": " + std::to_string(facets)), std::string::npos)
            << run.out;
        continue;
      }
      EXPECT_EQ(run.out, first_stats);
      EXPECT_TRUE(Bytes(Path("k.png")) == first_picture);
      EXPECT_TRUE(Bytes(Path("k.obj")) == first_mesh);
    }
  }
}

// A drawing on a few threads needs the address space of one thread's and
// the new threads' stacks, whatever the limit: the C library's heap for
// each thread that allocates (64 MiB of address space or more each) once
// made it run out of memory within limits a little above where one such
// heap fits, and draw again above. The limits step through two such
// spans; within every one the drawing is the picture drawn without one.
TEST_F(FineRenderTest, AFewThreadsDrawWithinAnyLimitThatHoldsTheirStacks) {
  if (!MemoryLimitsWork) GTEST_SKIP() << "a sanitizer build needs all the address space";
  const std::vector<std::string> args = {"--grid",    "300,75", "--depth", "pixel",
                                         "--threads", "4",      "-o",      Path("l.ppm")};
  ASSERT_EQ(RunTool(Render, args).status, 0);
  const std::string unlimited = Bytes(Path("l.ppm"));
  for (rlim_t limit = rlim_t{96} << 20; limit <= rlim_t{224} << 20; limit += rlim_t{4} << 20) {
    SCOPED_TRACE(limit >> 20);
    std::filesystem::remove(Path("l.ppm"));
    ToolSetup setup;
    setup.memory_limit = limit;
    const ToolRun run = RunTool(Render, args, setup);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Bytes(Path("l.ppm")) == unlimited);
  }
}
// --scale with a depth per pixel: the depth road drawn at the scale and
// boxed down to the picture's size.
TEST_F(FineRenderTest, AScaledDepthPictureIsTheLargeDrawingBoxedDown) {
  const std::string scene = std::string(QV_SCENES_DIR) + "/roman-surface.quorvane";
  const ToolRun run = RunTool(Render, {"--scene", scene, "--grid", "120,30", "--depth", "pixel",
                                       "--scale", "2", "-o", Path("r.png")});
  ASSERT_EQ(run.status, 0) << run.err;
  TScene read;
  std::string error;
  ASSERT_TRUE(ReadScene(scene, read, error)) << error;
  TDrawing d;
  d.SetPictureSize(1000, 1200);
  TFineOptions fine = read.Look;  // the scene's look, with the options given
  fine.GridR = 120;
  fine.GridS = 30;
  fine.Depth = TDepthMode::Pixel;
  d.SetFineOptions(fine);
  test::RecordingWindow window;
  d.Plocha(Windows1250Texts(read.Texts), window);
  EXPECT_TRUE(SamePicture(ScaledDown(d.Picture(), 1000, 1200, 500, 600), ReadBack(Path("r.png"))));
}

// A fault in a drawing beyond the designed one says where it arose on the
// line after its message, as the program's error box does, on any number of
// threads; a field is named by the line that names its text, and the
// designed drawing's lines stay as they are.
TEST_F(FineRenderTest, AFaultSaysWhereItArose) {
  const std::string overflow = "Floating point overflow",
                    invalid = "Invalid floating point operation";
  struct Case {
    std::vector<std::string> args;
    std::string message;
    std::string line;  // the line after the message, after "quorvane-render: "
  };
  const std::vector<Case> cases = {
      {{"--z", "exp(s*3000)", "--depth", "pixel"},
       overflow,
       "It arose in z(r,s) at r = -7, s = 0.31399999999994177."},
      {{"--x", "r*exp(230)", "--y", "s*exp(230)", "--grid", "100,20"},
       overflow,
       "It arose shading the surface."},
      {{"--x2", "-9.9999999", "--depth", "pixel"}, invalid, "It arose projecting the surface."},
      {{"--distance", "1e200", "--grid", "40,10"},
       overflow,
       "It arose making the surface's facets."},
      {{"--x1", "1e39", "--depth", "pixel"},
       overflow,
       "--x1 \"1e39\": the number is beyond the range of the field"},
      // Without the ribbon the designed road draws, but not the designed
      // picture.
      {{"--x2", "-9.9999999", "--no-axis"}, invalid, "It arose projecting the surface."},
      {{"--x2", "-9.9999999"}, invalid, ""},
      {{"--x2", "-9.9999999", "--grid", "80,20", "--depth", "sort"}, invalid, ""},
  };
  for (const Case& c : cases)
    for (const std::string threads : {"1", "3"}) {
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"--threads", threads, "-o", Path("f.png")});
      std::string why;
      for (const std::string& a : args) why += a + " ";
      SCOPED_TRACE(why);
      const ToolRun run = RunTool(Render, args);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "quorvane-render: " + c.message + "\n" +
                             (c.line.empty() ? "" : "quorvane-render: " + c.line + "\n"));
    }
}

TEST_F(FineRenderTest, BadValuesAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--grid", "0,20"}, "--grid wants NR,NS, two whole numbers"},
      {{"--grid", "-5,20"}, "--grid wants NR,NS, two whole numbers"},
      {{"--grid", "80"}, "--grid wants NR,NS, two whole numbers"},
      {{"--grid", "eighty,20"}, "--grid wants NR,NS, two whole numbers"},
      {{"--grid", "2048,2048"}, "--grid 2048,2048 makes more than 4194304 facets"},
      {{"--grid", "99999999999,1"}, "--grid 99999999999,1 makes more than 4194304 facets"},
      {{"--depth", "z"}, "--depth wants sort or pixel, not \"z\""},
      {{"--threads", "0"}, "--threads wants a whole number from 1 to 256, not \"0\""},
      {{"--threads", "-2"}, "--threads wants a whole number from 1 to 256, not \"-2\""},
      {{"--threads", "many"}, "--threads wants a whole number from 1 to 256, not \"many\""},
      {{"--threads", "1000"}, "--threads wants a whole number from 1 to 256, not \"1000\""},
      {{"--depth", "pixel", "--scale", "9", "-o", "x.png"},
       "--scale with --depth pixel goes up to 8"},
      {{"--depth", "pixel", "--scale", "2", "-o", "x.png", "--frames", "d"},
       "--scale with --depth pixel writes -o FILE.png alone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = c.args;
    args.push_back("--stats");
    const ToolRun run = RunTool(Render, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("quorvane-render: " + c.message, 0), 0u) << run.err;
  }
}

}  // namespace
}  // namespace quorvane::testing
