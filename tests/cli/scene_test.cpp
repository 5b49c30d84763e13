// quorvane-render's --scene and --save-scene: the gallery drawn through the
// tool, malformed files refused with nothing written, options around
// --scene, and a formula longer than a command-line argument may be.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/panel_fields.h"
#include "io/picture_io.h"
#include "io/scene_file.h"
#include "support/core_drawing.h"
#include "support/scene_cases.h"
#include "support/scratch_dir.h"
#include "support/tool_run.h"

namespace quorvane::testing {
namespace {

const std::string Render = QV_RENDER_TOOL;

class SceneRenderTest : public ScratchDirTest {};

// quorvane-render --scene draws each gallery scene as the core draws it.
TEST_F(SceneRenderTest, EachGallerySceneEqualsTheCore) {
  int scenes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QV_SCENES_DIR)) {
    if (entry.path().extension() != ".quorvane") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++scenes;
    TScene scene;
    std::string error;
    ASSERT_TRUE(ReadScene(entry.path().string(), scene, error)) << error;
    const auto core = DrawWithCore(CoreTexts(scene), false, {}, scene.Look);
    const std::string out = Path("scene.ppm");
    const ToolRun run = RunTool(Render, {"--scene", entry.path().string(), "-o", out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(SamePicture(core->drawing.Picture(), ReadBack(out)));
  }
  EXPECT_GE(scenes, 16);
}

// A gallery scene asks for the round aspect, so --sync-y2 (leaving x1) keeps
// its picture; --aspect designed after it gives the client area's y2, as the
// core does; --aspect goes into a saved scene.
TEST_F(SceneRenderTest, TheRoundAspectKeepsAGallerySceneFramedOnSyncY2) {
  const std::string sphere = std::string(QV_SCENES_DIR) + "/sphere.quorvane";
  TScene scene;
  std::string error;
  ASSERT_TRUE(ReadScene(sphere, scene, error)) << error;
  const auto designed = DrawWithCore(CoreTexts(scene), false, std::pair{500, 500}, scene.Look);
  const ToolRun plain = RunTool(Render, {"--scene", sphere, "-o", Path("plain.ppm")});
  const ToolRun round =
      RunTool(Render, {"--scene", sphere, "--sync-y2", "500x500", "-o", Path("round.ppm")});
  const ToolRun as_designed = RunTool(Render, {"--scene", sphere, "--aspect", "designed",
                                               "--sync-y2", "500x500", "-o", Path("designed.ppm")});
  for (const ToolRun* run : {&plain, &round, &as_designed}) ASSERT_EQ(run->status, 0) << run->err;
  EXPECT_TRUE(SamePicture(ReadBack(Path("plain.ppm")), ReadBack(Path("round.ppm"))));
  EXPECT_TRUE(SamePicture(designed->drawing.Picture(), ReadBack(Path("designed.ppm"))));
  EXPECT_FALSE(SamePicture(ReadBack(Path("plain.ppm")), ReadBack(Path("designed.ppm"))));

  const ToolRun save = RunTool(Render, {"--aspect", "round", "--save-scene", Path("r.quorvane")});
  ASSERT_EQ(save.status, 0) << save.err;
  ASSERT_TRUE(ReadScene(Path("r.quorvane"), scene, error)) << error;
  EXPECT_EQ(scene.Aspect, TAspect::Round);
}

// A scene that cannot be read says where and why, exits with status 2 and
// writes nothing: neither the picture nor the scene it was to save.
TEST_F(SceneRenderTest, MalformedScenesGiveTheirMessageAndWriteNothing) {
  struct Case {
    std::string why, file, message;
  };
  std::vector<Case> cases;
  for (const MalformedScene& c : MalformedScenes()) {
    const std::string file = Path("bad-" + std::to_string(cases.size()) + ".quorvane");
    WriteBytes(file, c.text);
    cases.push_back({c.why, file, file + ":" + c.message});
  }
  cases.push_back({"no such file", Path("absent.quorvane"),
                   Path("absent.quorvane") + ": No such file or directory"});
  cases.push_back({"a directory", Path(""), Path("") + ": Is a directory"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string out = Path("out.ppm"), saved = Path("saved.quorvane");
    WriteBytes(saved, "kept");
    const ToolRun run = RunTool(Render, {"--scene", c.file, "-o", out, "--save-scene", saved});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "quorvane-render: " + c.message + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(FileBytes(saved), "kept");
  }
}

// --save-scene writes every field option's text exactly, with the title and
// the description, and the scene draws what the options draw.
TEST_F(SceneRenderTest, SaveSceneWritesTheOptionsExactly) {
  const std::vector<std::string> texts = {
      " sin(r) ", "\"cos\"\\(r)", "Č(s)\t", "-8", "",    "  -9", "8.00", "-0.75",
      "3 ",       "1e0",          "3,14",   "25", "-20", "75°",  "",     "90"};
  ASSERT_EQ(texts.size(), std::size(PanelFields));
  std::vector<std::string> fields;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    fields.push_back(PanelFields[i].Option);
    fields.push_back(texts[i]);
  }
  std::vector<std::string> save = fields;
  save.insert(save.end(), {"--title", "Ünïcode \"title\"", "--description", "two\nlines",
                           "--save-scene", Path("all.quorvane")});
  const ToolRun run = RunTool(Render, save);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  TScene read;
  std::string error;
  ASSERT_TRUE(ReadScene(Path("all.quorvane"), read, error)) << error;
  EXPECT_EQ(read.Title, "Ünïcode \"title\"");
  EXPECT_EQ(read.Description, "two\nlines");
  for (std::size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(read.Texts.*PanelFields[i].Text, texts[i]) << PanelFields[i].Option;

  std::vector<std::string> direct = fields;
  direct.insert(direct.end(), {"-o", Path("direct.ppm")});
  const ToolRun a = RunTool(Render, direct);
  const ToolRun b = RunTool(Render, {"--scene", Path("all.quorvane"), "-o", Path("scene.ppm")});
  EXPECT_EQ(a.status, b.status);
  EXPECT_EQ(a.err, b.err);
  EXPECT_TRUE(SamePicture(ReadBack(Path("direct.ppm")), ReadBack(Path("scene.ppm"))));
}

// --scene sets every field (a key the file lacks takes its default, whatever
// came before); options after it override the file; the title of the scene
// read goes on into a scene saved from it.
TEST_F(SceneRenderTest, OptionsAfterTheSceneOverrideIt) {
  WriteBytes(Path("z.quorvane"),
             R"({"quorvane-scene": 1, "title": "Zed", "z": "r", "alpha": "60"})");
  TPanelTexts expected;
  expected.EditRovZ = "r";
  expected.SpinEditAlfa = "45";
  const auto core = DrawWithCore(expected);
  const ToolRun run =
      RunTool(Render, {"--beta", "80", "--scene", Path("z.quorvane"), "--alpha", "45", "-o",
                       Path("z.ppm"), "--save-scene", Path("z2.quorvane")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(SamePicture(core->drawing.Picture(), ReadBack(Path("z.ppm"))));
  TScene saved;
  std::string error;
  ASSERT_TRUE(ReadScene(Path("z2.quorvane"), saved, error)) << error;
  EXPECT_EQ(saved.Title, "Zed");
  EXPECT_EQ(saved.Texts.SpinEditAlfa, "45");
  EXPECT_EQ(saved.Texts.SpinEditBeta, "25");
}

// The look comes with the scene as its fields do: the file's look replaces
// whatever options before --scene asked for, options after it override the
// file, and --save-scene writes the look the drawing had, as format 2 when
// it is not the designed one and as format 1 when it is again.
TEST_F(SceneRenderTest, TheLookComesWithTheSceneAndGoesOnIntoASavedOne) {
  WriteBytes(Path("fine.quorvane"),
             R"({"quorvane-scene": 2, "grid": "160,40", "depth": "pixel", "axis": "hidden",
                 "alpha": "45"})");
  TPanelTexts texts;
  texts.SpinEditAlfa = "45";
  TFineOptions look;
  look.GridR = 160;
  look.GridS = 40;
  look.Depth = TDepthMode::Pixel;
  look.Axis = false;
  const ToolRun run = RunTool(Render, {"--grid", "300,70", "--scene", Path("fine.quorvane"), "-o",
                                       Path("fine.ppm"), "--save-scene", Path("again.quorvane")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(SamePicture(DrawWithCore(texts, false, {}, look)->drawing.Picture(),
                          ReadBack(Path("fine.ppm"))));
  TScene saved;
  std::string error;
  ASSERT_TRUE(ReadScene(Path("again.quorvane"), saved, error)) << error;
  EXPECT_EQ(saved.Look, look);
  EXPECT_EQ(FileBytes(Path("again.quorvane")).substr(0, 23), "{\n  \"quorvane-scene\": 2");

  TFineOptions sorted = look;
  sorted.Depth = TDepthMode::Sort;
  const ToolRun after = RunTool(
      Render, {"--scene", Path("fine.quorvane"), "--depth", "sort", "-o", Path("sorted.ppm")});
  ASSERT_EQ(after.status, 0) << after.err;
  EXPECT_TRUE(SamePicture(DrawWithCore(texts, false, {}, sorted)->drawing.Picture(),
                          ReadBack(Path("sorted.ppm"))));
  EXPECT_FALSE(SamePicture(ReadBack(Path("fine.ppm")), ReadBack(Path("sorted.ppm"))));

  // Every choice back to the designed one: format 1 again, and the
  // designed picture.
  const ToolRun designed =
      RunTool(Render, {"--scene", Path("fine.quorvane"), "--grid", "80,20", "--depth", "sort",
                       "--save-scene", Path("designed.quorvane")});
  ASSERT_EQ(designed.status, 0) << designed.err;
  ASSERT_TRUE(ReadScene(Path("designed.quorvane"), saved, error)) << error;
  TFineOptions no_axis;
  no_axis.Axis = false;
  EXPECT_EQ(saved.Look, no_axis);
  WriteBytes(Path("shown.quorvane"), R"({"quorvane-scene": 2, "axis": "shown", "alpha": "45"})");
  const ToolRun shown = RunTool(Render, {"--scene", Path("shown.quorvane"), "--save-scene",
                                         Path("shown-again.quorvane"), "-o", Path("shown.ppm")});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(FileBytes(Path("shown-again.quorvane")).substr(0, 23), "{\n  \"quorvane-scene\": 1");
  EXPECT_TRUE(SamePicture(DrawWithCore(texts)->drawing.Picture(), ReadBack(Path("shown.ppm"))));
}

// The shading and the colours go into a saved scene and come back from it:
// the scene draws what the options draw.
TEST_F(SceneRenderTest, TheShadingAndTheColoursRoundTripThroughTheTool) {
  const std::vector<std::string> look = {"--shading", "smooth",       "--colour",  "r",
                                         "--palette", "grey",         "--front",   "#112233",
                                         "--back",    "#445566",      "--grid",    "160,40",
                                         "--depth",   "pixel",        "--no-axis", "--alpha",
                                         "50",        "--background", "#778899"};
  std::vector<std::string> save = look;
  save.insert(save.end(), {"--save-scene", Path("look.quorvane"), "-o", Path("given.ppm")});
  const ToolRun saved = RunTool(Render, save);
  ASSERT_EQ(saved.status, 0) << saved.err;
  TScene scene;
  std::string error;
  ASSERT_TRUE(ReadScene(Path("look.quorvane"), scene, error)) << error;
  TFineOptions expected;
  expected.Shading = TShading::Smooth;
  expected.ColourBy = TColourBy::R;
  expected.Palette = TPalette::Grey;
  expected.Front = TRgb{0x11, 0x22, 0x33};
  expected.Back = TRgb{0x44, 0x55, 0x66};
  expected.Background = TRgb{0x77, 0x88, 0x99};
  expected.GridR = 160;
  expected.GridS = 40;
  expected.Depth = TDepthMode::Pixel;
  expected.Axis = false;
  EXPECT_EQ(scene.Look, expected);
  const ToolRun again =
      RunTool(Render, {"--scene", Path("look.quorvane"), "-o", Path("scene.ppm")});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(SamePicture(ReadBack(Path("given.ppm")), ReadBack(Path("scene.ppm"))));
  EXPECT_FALSE(
      SamePicture(DrawWithCore(CoreTexts(scene))->drawing.Picture(), ReadBack(Path("scene.ppm"))));
}

// A formula longer than one command-line argument may be (128 KiB) goes in
// through a scene file, and the whole of it is drawn: its last term changes
// the surface.
TEST_F(SceneRenderTest, AFormulaOf200000CharactersComesThroughTheScene) {
  std::string x = "sin(r)*(1+s)";
  while (x.size() < 200000 - 2) x += "+0";
  x += "+2";
  ASSERT_EQ(x.size(), 200000u);
  // One strip keeps the drawing short.
  const std::string limits = R"(, "r1": "1", "r2": "1", "s1": "0", "s2": "1")";
  WriteBytes(Path("long.quorvane"), "{\"quorvane-scene\": 1, \"x\": \"" + x + "\"" + limits + "}");
  const ToolRun run = RunTool(Render, {"--scene", Path("long.quorvane"), "-o", Path("long.ppm")});
  ASSERT_EQ(run.status, 0) << run.err;
  TPanelTexts short_form;
  short_form.EditRovX = "sin(r)*(1+s)+2";
  short_form.EditR1 = short_form.EditR2 = "1";
  short_form.EditS2 = "1";
  const auto core = DrawWithCore(short_form);
  EXPECT_TRUE(SamePicture(core->drawing.Picture(), ReadBack(Path("long.ppm"))));
  TPanelTexts without_tail = short_form;
  without_tail.EditRovX = "sin(r)*(1+s)";
  EXPECT_FALSE(SamePicture(DrawWithCore(without_tail)->drawing.Picture(), core->drawing.Picture()));
}

// A scene that cannot be written is status 3 and leaves the old file; a text
// that is not UTF-8 (a command line in another encoding) is named by its key.
TEST_F(SceneRenderTest, AFailedSaveIsStatus3AndLeavesTheOldFile) {
  WriteBytes(Path("old.quorvane"), "old");
  const ToolRun run = RunTool(Render, {"--x", "sin(r)\xff", "--save-scene", Path("old.quorvane")});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "quorvane-render: " + Path("old.quorvane") +
                         ": the text of \"x\" is not valid UTF-8\n");
  EXPECT_EQ(FileBytes(Path("old.quorvane")), "old");
  const ToolRun missing = RunTool(Render, {"--save-scene", Path("no/such/dir/a.quorvane")});
  EXPECT_EQ(missing.status, 3);
  EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos) << missing.err;
  const ToolRun empty = RunTool(Render, {"--save-scene", ""});
  EXPECT_EQ(empty.status, 2);
}

}  // namespace
}  // namespace quorvane::testing
