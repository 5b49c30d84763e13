// What the tools do when their output cannot be written: standard output on
// a full disk or closed, a file on a full disk, a file that can only be
// overwritten in place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/core_drawing.h"
#include "support/scratch_dir.h"
#include "support/tool_run.h"

namespace quorvane::testing {
namespace {

namespace fs = std::filesystem;

const std::string Render = QV_RENDER_TOOL;
const std::string Eval = QV_EVAL_TOOL;

class ToolOutputTest : public ScratchDirTest {};

// Lost results are a failure: status 3 and the system's reason, whether the
// tool had one line to print or thousands.
TEST_F(ToolOutputTest, StandardOutputThatCannotBeWrittenIsStatus3) {
  std::string many;
  for (int k = 0; k < 5000; ++k) many += "r+" + std::to_string(k) + "\n";
  struct Case {
    std::string tool;
    std::vector<std::string> args;
    std::string input;
  };
  const std::vector<Case> cases = {
      {Render, {"--stats"}, ""}, {Render, {"--stats", "-o", "picture.png"}, ""},
      {Render, {"--help"}, ""},  {Render, {"--version"}, ""},
      {Eval, {"1"}, ""},         {Eval, {"--help"}, ""},
      {Eval, {"--version"}, ""}, {Eval, {"-"}, many},
  };
  const std::string tool_names[] = {"quorvane-render", "quorvane-eval"};
  for (const Case& c : cases) {
    const std::string name = c.tool == Render ? tool_names[0] : tool_names[1];
    SCOPED_TRACE(name + " " + c.args[0]);
    std::vector<std::string> args = c.args;
    for (std::string& a : args)
      if (a == "picture.png") a = Path(a);
    // On a full disk, and with no standard output at all.
    for (const bool closed : {false, true}) {
      ToolSetup setup;
      setup.output_to = closed ? "" : "/dev/full";
      setup.output_closed = closed;
      if (!c.input.empty()) setup.input = c.input;
      const ToolRun run = RunTool(c.tool, args, setup);
      EXPECT_EQ(run.status, 3);
      EXPECT_EQ(run.err, name + ": standard output: " +
                             (closed ? "Bad file descriptor" : "No space left on device") + "\n");
    }
  }
  // A tool with nothing to say on standard output does not need it.
  ToolSetup closed;
  closed.output_closed = true;
  const ToolRun quiet = RunTool(Render, {"-o", Path("quiet.png")}, closed);
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
}

// Every file the tool writes reports the system's reason on a full disk.
TEST_F(ToolOutputTest, AFullDiskIsReportedWithItsReason) {
  const std::vector<std::vector<std::string>> cases = {
      {"-o", "full.png"},     {"-o", "full.bmp"},
      {"-o", "full.ppm"},     {"--icon", "64", "-o", "full.png"},
      {"--mesh", "full.obj"}, {"--mesh", "full.stl"},
  };
  for (std::vector<std::string> args : cases) {
    std::string& name = args.back();
    SCOPED_TRACE(name);
    name = Path(name);
    fs::remove(name);
    fs::create_symlink("/dev/full", name);
    const ToolRun run = RunTool(Render, args);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "quorvane-render: " + name + ": No space left on device\n");
  }
}

// A picture whose directory the user may not write but whose file they may
// is still written, and the tool says that it was not atomic.
TEST_F(ToolOutputTest, AFileInAClosedDirectoryIsOverwrittenInPlaceWithANotice) {
  // The tool is copied where an unprivileged user may run it.
  const std::string tool = Path("quorvane-render");
  fs::copy_file(Render, tool);
  chmod(Path("").c_str(), 0755);
  const std::string dir = Path("closed");
  fs::create_directory(dir);
  const std::string picture = dir + "/surface.ppm";
  { std::ofstream(picture) << "old"; }
  const Ids ids = Unprivileged();
  ASSERT_EQ(chown(dir.c_str(), ids.uid, ids.gid), 0);
  ASSERT_EQ(chown(picture.c_str(), ids.uid, ids.gid), 0);
  chmod(dir.c_str(), 0555);
  ToolSetup as_user;
  as_user.unprivileged = true;
  const ToolRun run = RunTool(tool, {"-o", picture}, as_user);
  chmod(dir.c_str(), 0755);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quorvane-render: " + picture +
                         ": the directory cannot be written, so the file was overwritten in "
                         "place, not atomically\n");
  EXPECT_TRUE(SamePicture(DrawWithCore(TPanelTexts{})->drawing.Picture(), ReadBack(picture)));
}

}  // namespace
}  // namespace quorvane::testing
