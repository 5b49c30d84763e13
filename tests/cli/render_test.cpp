// quorvane-render against the core drawn directly with fresh objects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/panel_fields.h"
#include "io/picture_io.h"
#include "support/core_drawing.h"
#include "support/scratch_dir.h"
#include "support/tool_run.h"

namespace quorvane::testing {
namespace {

const std::string Render = QV_RENDER_TOOL;

// The stats line for what a drawing left behind.
std::string ExpectedStats(const CoreDrawing& core) {
  const TDrawing& d = core.drawing;
  return "{\"facets\": " + std::to_string(d.Facets().Size()) +
         ", \"triangles\": " + std::to_string(d.Stats().Triangles) +
         ", \"filled\": " + std::to_string(d.Stats().Filled) +
         ", \"frames\": " + std::to_string(d.Stats().Frames) +
         ", \"repaints\": " + std::to_string(d.Stats().Repaints) +
         ", \"error\": " + (core.error ? "\"" + *core.error + "\"" : std::string("null")) + "}\n";
}

class RenderTest : public ScratchDirTest {};

// With no field options the tool draws the control panel's defaults, and
// each format holds exactly that picture.
TEST_F(RenderTest, DefaultsInEveryFormatEqualTheCoreRedraw) {
  const auto core = DrawWithCore(TPanelTexts{});
  ASSERT_FALSE(core->error);
  for (const std::string ext : {"png", "bmp", "ppm", "PNG"}) {
    SCOPED_TRACE(ext);
    const std::string out = Path("default." + ext);
    const ToolRun run = RunTool(Render, {"-o", out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(SamePicture(core->drawing.Picture(), ReadBack(out)));
  }
}

// Each field option reaches its own field, its text taken verbatim (empty,
// or beginning with a minus sign).
TEST_F(RenderTest, EachFieldOptionSetsItsField) {
  struct Case {
    std::string option, value;
    std::string TPanelTexts::*field;
  };
  const std::vector<Case> cases = {
      {"--x", "sin(r)*(2+s)", &TPanelTexts::EditRovX},
      {"--y", "cos(r)*(1+0.5*s)", &TPanelTexts::EditRovY},
      {"--z", "-r", &TPanelTexts::EditRovZ},
      {"--x1", "-8", &TPanelTexts::EditX1},
      {"--x2", "12", &TPanelTexts::EditX2},
      {"--y1", "-9", &TPanelTexts::EditY1},
      {"--y2", "8", &TPanelTexts::EditY2},
      {"--r1", "-0.75", &TPanelTexts::EditR1},
      {"--r2", "3", &TPanelTexts::EditR2},
      {"--s1", "1", &TPanelTexts::EditS1},
      {"--s2", "3.14", &TPanelTexts::EditS2},
      {"--distance", "25", &TPanelTexts::EditD},
      {"--light-alpha", "-20", &TPanelTexts::EditAlfaLight},
      {"--light-beta", "75", &TPanelTexts::EditBetaLight},
      {"--alpha", "", &TPanelTexts::SpinEditAlfa},
      {"--beta", "90", &TPanelTexts::SpinEditBeta},
  };
  const auto defaults = DrawWithCore(TPanelTexts{});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + " " + c.value);
    TPanelTexts panel;
    panel.*c.field = c.value;
    const auto core = DrawWithCore(panel);
    ASSERT_FALSE(core->error);
    // Otherwise the case could not tell the option from its absence.
    ASSERT_FALSE(SamePicture(defaults->drawing.Picture(), core->drawing.Picture()));
    const std::string out = Path("field.ppm");
    const ToolRun run = RunTool(Render, {c.option, c.value, "-o", out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(SamePicture(core->drawing.Picture(), ReadBack(out)));
  }
}

// Repeated options: the last one counts, as the last text typed would.
TEST_F(RenderTest, TheLastOfARepeatedOptionCounts) {
  TPanelTexts panel;
  panel.SpinEditAlfa = "60";
  const auto core = DrawWithCore(panel);
  const std::string out = Path("twice.png");
  const ToolRun run = RunTool(Render, {"--alpha", "10", "--alpha", "60", "-o", out});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(SamePicture(core->drawing.Picture(), ReadBack(out)));
}

// --sync-y2 is leaving EditX1 for that client area, then drawing with the
// two-decimal text it wrote into EditY2.
TEST_F(RenderTest, SyncY2DrawsWithTheUpdatedUpperEdge) {
  struct Case {
    std::vector<std::string> fields;
    std::string area;
    int w, h;
  };
  const std::vector<Case> cases = {
      {{}, "500x500", 500, 500},                                       // y2 8.00
      {{"--x1", "0", "--x2", "1", "--y1", "0"}, "800x100", 800, 100},  // y2 0.13
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    TPanelTexts panel;
    for (std::size_t k = 0; k + 1 < c.fields.size(); k += 2) {
      if (c.fields[k] == "--x1") panel.EditX1 = c.fields[k + 1];
      if (c.fields[k] == "--x2") panel.EditX2 = c.fields[k + 1];
      if (c.fields[k] == "--y1") panel.EditY1 = c.fields[k + 1];
    }
    const auto synced = DrawWithCore(panel, false, std::pair{c.w, c.h});
    ASSERT_FALSE(SamePicture(DrawWithCore(panel)->drawing.Picture(), synced->drawing.Picture()));
    std::vector<std::string> args = c.fields;
    const std::string out = Path("sync.png");
    args.insert(args.end(), {"--sync-y2", c.area, "-o", out});
    const ToolRun run = RunTool(Render, args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(SamePicture(synced->drawing.Picture(), ReadBack(out)));
  }
}

// The stats line carries the core's own counts for either road, and the
// build-up's picture is the one Start leaves.
TEST_F(RenderTest, BuildUpAndStatsReportTheCoreDrawing) {
  for (const bool build_up : {false, true}) {
    SCOPED_TRACE(build_up ? "build-up" : "full redraw");
    const auto core = DrawWithCore(TPanelTexts{}, build_up);
    ASSERT_FALSE(core->error);
    const std::string out = Path("stats.png");
    std::vector<std::string> args = {"--stats", "-o", out};
    if (build_up) args.push_back("--build-up");
    const ToolRun run = RunTool(Render, args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, ExpectedStats(*core));
    EXPECT_TRUE(SamePicture(core->drawing.Picture(), ReadBack(out)));
  }
  // The figures themselves, for the defaults: 21 ribbon facets and 81 strips
  // of 21; the build-up shows its 81 frames one by one.
  EXPECT_EQ(RunTool(Render, {"--stats"}).out.substr(0, 16), "{\"facets\": 1722,");
  const ToolRun build_up = RunTool(Render, {"--stats", "--build-up"});
  EXPECT_NE(build_up.out.find("\"frames\": 81, \"repaints\": 81, \"error\": null}"),
            std::string::npos)
      << build_up.out;
}

// A floating-point fault ends the drawing: status 1, its message on standard
// error and in the stats, and the picture as painted until then. A number
// field's text that the reading of the fields cannot hold is named on a line
// after the message.
TEST_F(RenderTest, AFaultEndsTheDrawingAndStillWritesThePicture) {
  struct Case {
    std::vector<std::string> args;
    bool build_up;
    std::string message;
    std::string field_line = {};  // after "quorvane-render: "
  };
  const std::vector<Case> cases = {
      {{"--z", "EXP(1000)"}, false, "Floating point overflow"},
      {{"--z", "EXP(1000)"}, true, "Floating point overflow"},
      {{"--x1", "2e38"},
       false,
       "Floating point overflow",
       "--x1 \"2e38\": the number is beyond the range of the field"},
      {{"--x1", "1e39"},
       true,
       "Floating point overflow",
       "--x1 \"1e39\": the number is beyond the range of the field"},
      {{"--r2", "1e308"},
       false,
       "Floating point overflow",
       "--r2 \"1e308\": the number is beyond the range of the field"},
      {{"--distance", "1" + std::string(400, '0')},
       false,
       "Floating point overflow",
       "--distance \"1" + std::string(39, '0') +
           "...\": the number is beyond the range of the field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    TPanelTexts panel;
    for (const TPanelField& f : PanelFields)
      if (c.args[0] == f.Option) panel.*f.Text = c.args[1];
    const auto core = DrawWithCore(panel, c.build_up);
    ASSERT_EQ(core->error, c.message);
    const std::string out = Path("fault.bmp");
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--stats", "-o", out});
    if (c.build_up) args.push_back("--build-up");
    const ToolRun run = RunTool(Render, args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "quorvane-render: " + c.message + "\n" +
                           (c.field_line.empty() ? "" : "quorvane-render: " + c.field_line + "\n"));
    EXPECT_NE(run.out.find("\"error\": \"" + c.message + "\"}"), std::string::npos) << run.out;
    EXPECT_EQ(run.out, ExpectedStats(*core));
    EXPECT_TRUE(SamePicture(core->drawing.Picture(), ReadBack(out)));
  }
}

// A y2 that --sync-y2 computed from a huge x2 is named by the text it was
// given there, not by the --y2 text it replaced.
TEST_F(RenderTest, AFaultNamesTheY2ThatSyncY2Set) {
  const ToolRun run =
      RunTool(Render, {"--x2", "1e300", "--sync-y2", "500x500", "-o", Path("sync.bmp")});
  EXPECT_EQ(run.status, 1);
  const std::string x2_line =
      "quorvane-render: --x2 \"1e300\": the number is beyond the range of the field\n";
  const std::string head = "quorvane-render: Floating point overflow\n" + x2_line;
  ASSERT_EQ(run.err.substr(0, head.size()), head);
  // y2 = (500 * (1e300 + 10)) / 500 - 12: a 301-digit text, cut at 40.
  const std::string y2_line = run.err.substr(head.size());
  EXPECT_EQ(y2_line.substr(0, 36), "quorvane-render: --y2 \"1000000000000");
  EXPECT_EQ(y2_line.substr(y2_line.size() - 69),
            "...\" (set by --sync-y2): the number is beyond the range of the field\n");
}

TEST_F(RenderTest, UsageErrorsExitWithStatus2AndTheHelp) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--bogus", "-o", "x.png"}, "unknown option --bogus"},
      {{"-o", "x.png", "--z"}, "option --z needs a value"},
      {{"-o"}, "option -o needs a value"},
      {{},
       "nothing to write: give -o FILE, --stats, --mesh FILE, --frames DIR or --save-scene FILE"},
      {{"--mesh", "m.ply"}, "the mesh's extension must be .obj or .stl: m.ply"},
      {{"--stats", "--mesh-ribbon"}, "--mesh-ribbon needs --mesh FILE"},
      {{"-o", "x.gif"}, "the output's extension must be .png, .bmp or .ppm: x.gif"},
      {{"--stats", "--sync-y2", "500"}, "--sync-y2 wants WxH"},
      {{"--stats", "--sync-y2", "500x-1"}, "--sync-y2 wants WxH"},
      // A client area of no width or no height has no aspect: these were
      // "Invalid floating point operation" and "Floating point division by zero".
      {{"--stats", "--sync-y2", "0x0"},
       "--sync-y2 wants WxH, a width and a height of 1 to 2147483647 pixels such as 500x500, not "
       "\"0x0\""},
      {{"--stats", "--sync-y2", "500x0"}, "--sync-y2 wants WxH, a width and a height of 1 to"},
      {{"--stats", "--sync-y2", "0x500"}, "--sync-y2 wants WxH, a width and a height of 1 to"},
      {{"--stats", "--scene", ""}, "--scene needs a file name, not an empty text"},
      {{"--stats", "--aspect", "Round"}, "--aspect wants designed or round, not \"Round\""},
      {{"--stats", "extra"}, "unexpected argument extra"},
      // An empty file name is a mistake, not the absence of the option.
      {{"-o", ""}, "--output needs a file name, not an empty text"},
      {{"--stats", "--mesh", ""}, "--mesh needs a file name, not an empty text"},
      {{"--stats", "--frames", ""}, "--frames needs a file name, not an empty text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const ToolRun run = RunTool(Render, c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("quorvane-render: " + c.message, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("Usage: quorvane-render"), std::string::npos);
  }
}

// An allocation that fails (within a limit of the address space) is said in
// words, with its own status, naming what could not be done: a scene with a
// formula of 8 million characters to read, or to record for the drawing.
// No file is written, not even a frame.
TEST_F(RenderTest, BeyondTheMemoryIsStatus4) {
  if (!MemoryLimitsWork) GTEST_SKIP() << "a sanitizer build needs all the address space";
  std::string formula;
  for (int k = 0; k < 4 << 20; ++k) formula += "r+";
  {
    std::ofstream(Path("big.quorvane")) << "{\"quorvane-scene\": 1, \"x\": \"" << formula << "s\"}";
  }
  struct Case {
    rlim_t limit;
    std::string what;
  };
  const std::vector<Case> cases = {
      {40 << 20, "reading " + Path("big.quorvane")},
      {100 << 20, "the drawing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToolSetup setup;
    setup.memory_limit = c.limit;
    const ToolRun run = RunTool(
        Render, {"--scene", Path("big.quorvane"), "-o", Path("big.png"), "--frames", Path("big")},
        setup);
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.err, "quorvane-render: " + c.what + " needs more memory than is available\n");
    EXPECT_FALSE(std::filesystem::exists(Path("big.png")));
    EXPECT_FALSE(std::filesystem::exists(Path("big") + "/frame-001.png"));
  }
}

// Under an address-space limit that the largest grid's own memory nearly
// fills, the threads a drawing starts find no room for their stacks: that
// too is the drawing's memory, never the threads' library ending the
// program. The limits step through the room a few threads' stacks take.
TEST_F(RenderTest, ThreadsWithoutRoomForTheirStacksAreMemoryNotThere) {
  if (!MemoryLimitsWork) GTEST_SKIP() << "a sanitizer build needs all the address space";
  for (rlim_t limit = rlim_t{400} << 20; limit <= rlim_t{520} << 20; limit += rlim_t{4} << 20) {
    SCOPED_TRACE(limit >> 20);
    ToolSetup setup;
    setup.memory_limit = limit;
    const ToolRun run = RunTool(
        Render, {"--grid", "2047,2047", "--depth", "pixel", "--threads", "6", "-o", Path("g.png")},
        setup);
    if (run.status == 0) continue;
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.err, "quorvane-render: the drawing needs more memory than is available\n");
  }
  // Stacks far larger than the usual 8 MiB, as the user may choose them:
  // five new threads' stacks do not fit in 3 GB, and fit in 8 GB.
  struct StackCase {
    const char* what;
    std::vector<std::string> env;
    std::optional<rlim_t> stack_limit;
  };
  const StackCase stacks[] = {
      {"OMP_STACKSIZE", {"OMP_STACKSIZE=1G"}, {}},
      {"GOMP_STACKSIZE in KiB", {"GOMP_STACKSIZE=1048576"}, {}},
      {"the stack limit", {}, rlim_t{1} << 30},
  };
  for (const StackCase& c : stacks) {
    SCOPED_TRACE(c.what);
    ToolSetup setup;
    setup.env = c.env;
    setup.stack_limit = c.stack_limit;
    const std::vector<std::string> args = {"--grid",    "1000,250", "--depth", "pixel",
                                           "--threads", "6",        "-o",      Path("s.png")};
    setup.memory_limit = rlim_t{3} << 30;
    const ToolRun short_of_room = RunTool(Render, args, setup);
    EXPECT_EQ(short_of_room.status, 4);
    EXPECT_EQ(short_of_room.err,
              "quorvane-render: the drawing needs more memory than is available\n");
    setup.memory_limit = rlim_t{8} << 30;
    const ToolRun room = RunTool(Render, args, setup);
    EXPECT_EQ(room.status, 0) << room.err;
  }
}

TEST_F(RenderTest, HelpVersionAndAFailedWrite) {
  const ToolRun help = RunTool(Render, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: quorvane-render", 0), 0u);
  const ToolRun version = RunTool(Render, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("quorvane-render ") + QUORVANE_VERSION + "\n");

  // A picture that cannot be written: status 3, and nothing is left behind.
  const std::string out = Path("missing-dir/x.png");
  const ToolRun run = RunTool(Render, {"-o", out});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find(out), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(Path("missing-dir")));
}

}  // namespace
}  // namespace quorvane::testing
