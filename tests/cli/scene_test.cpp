// Scene files: reading and writing them, the gallery drawn scene by scene,
// and quorvane-render's --scene and --save-scene: the gallery drawn through
// the tool, malformed files refused with nothing written, options around
// --scene, and a formula longer than a command-line argument may be.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_support.h"
#include "core/panel_fields.h"
#include "core/text_encoding.h"
#include "io/picture_io.h"
#include "io/scene_file.h"
#include "scene_cases.h"

namespace quorvane::testing {
namespace {

const std::string Render = QV_RENDER_TOOL;
const std::filesystem::path Gallery = QV_SCENES_DIR;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Spit(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The core's texts of a scene, converted as the tool converts its options.
TPanelTexts CoreTexts(const TScene& scene) {
  TPanelTexts panel;
  for (const TPanelField& field : PanelFields)
    panel.*field.Text = Utf8ToWindows1250(scene.Texts.*field.Text);
  return panel;
}

std::vector<std::filesystem::path> GalleryFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(Gallery))
    if (entry.path().extension() == ".quorvane") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Every gallery scene is framed: it draws without a fault and without a
// formula's domain error, every triangle lies inside the picture, and the
// surface covers a fair part of it.
TEST(Gallery, EveryScenesDrawsFramed) {
  const std::vector<std::filesystem::path> files = GalleryFiles();
  EXPECT_GE(files.size(), 16u);
  std::set<std::string> titles;
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    TScene scene;
    std::string error;
    ASSERT_TRUE(ReadScene(file.string(), scene, error)) << error;
    EXPECT_FALSE(scene.Title.empty());
    EXPECT_TRUE(titles.insert(scene.Title).second) << "a second " << scene.Title;
    EXPECT_FALSE(scene.Description.empty());
    EXPECT_EQ(scene.Description.find('\n'), std::string::npos);

    const auto core = DrawWithCore(CoreTexts(scene));
    ASSERT_FALSE(core->error) << *core->error;
    for (const TFormulaReport& report : core->drawing.Reports)
      EXPECT_FALSE(report.Failed) << report.Message->English << " at r = " << report.R
                                  << ", s = " << report.S;
    EXPECT_GT(core->drawing.Stats.Triangles, 0);
    EXPECT_EQ(core->drawing.Stats.Filled, core->drawing.Stats.Triangles);
    const TPicture& picture = core->drawing.Draw3D.Picture;
    int64_t painted = 0;
    for (int32_t y = 0; y < picture.Height(); ++y)
      for (int32_t x = 0; x < picture.Width(); ++x)
        if (!(picture.Pixel(x, y) == TRgb{255, 255, 230})) ++painted;
    EXPECT_GE(painted * 100, int64_t{15} * picture.Width() * picture.Height())
        << painted << " pixels painted";
  }
}

// A malformed scene says where and why, exits with status 2 and writes
// Every text survives a save and a reading exactly: blanks at either end,
// quotes, backslashes, control characters, letters beyond ASCII, and empty
// --scene sets every field (a key the file lacks takes its default, whatever
// A formula longer than one command-line argument may be goes in through a
// scene file, and the whole of it is drawn: its last term changes the
// A scene that cannot be written leaves the old file, and a text that is not
// Places count lines and characters, not bytes; the title and description
// are optional, and a key the file lacks keeps its default.
TEST(SceneParse, PlacesAndDefaults) {
  TScene scene;
  std::string error;
  EXPECT_FALSE(
      ParseScene("{\"quorvane-scene\": 1,\n\"title\": \"Möbius\", \"x\": 1}", "f", scene, error));
  EXPECT_EQ(error, "f:2:20: \"x\" must be a text in quotes, not a number");
  ASSERT_TRUE(
      ParseScene("\xEF\xBB\xBF{\"quorvane-scene\": 1, \"y\": \"\\u010c(r)\"}", "f", scene, error))
      << error;
  EXPECT_EQ(scene.Title, "");
  EXPECT_EQ(scene.Texts.EditRovY, "Č(r)");
  EXPECT_EQ(scene.Texts.EditRovX, TPanelTexts{}.EditRovX);
  EXPECT_EQ(scene.Texts.EditY2, "10");
  EXPECT_EQ(scene.Texts.SpinEditBeta, "25");
}

// A file that is not a scene says where and why, and leaves the scene as it
// was.
TEST(SceneParse, MalformedScenesGiveTheirMessageAndChangeNothing) {
  for (const MalformedScene& c : MalformedScenes()) {
    SCOPED_TRACE(c.why);
    TScene scene;
    scene.Title = "untouched";
    scene.Texts.EditRovX = "r";
    std::string error;
    EXPECT_FALSE(ParseScene(c.text, "in.quorvane", scene, error));
    EXPECT_EQ(error, "in.quorvane:" + c.message);
    EXPECT_EQ(scene.Title, "untouched");
    EXPECT_EQ(scene.Texts.EditRovX, "r");
    EXPECT_EQ(scene.Texts.EditRovY, TPanelTexts{}.EditRovY);
  }
}

class SceneTest : public ScratchDirTest {};

TEST_F(SceneTest, FilesThatCannotBeReadSaySo) {
  const struct {
    std::string path, message;
  } cases[] = {
      {Path("absent.quorvane"), Path("absent.quorvane") + ": No such file or directory"},
      {Path(""), Path("") + ": Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TScene scene;
    std::string error;
    EXPECT_FALSE(ReadScene(c.path, scene, error));
    EXPECT_EQ(error, c.message);
  }
}

// Every text survives a save and a reading exactly: blanks at either end,
// quotes, backslashes, control characters, letters beyond ASCII, and empty
// texts; the file begins with the format key, so that its first bytes tell a
// scene.
TEST_F(SceneTest, SavedTextsReadBackExactly) {
  TScene saved;
  saved.Title = "Ünïcode \"title\"";
  saved.Description = "two\nlines";
  const std::vector<std::pair<std::string, std::string TPanelTexts::*>> fields = {
      {" sin(r) ", &TPanelTexts::EditRovX},
      {"\"cos\"\\(r)", &TPanelTexts::EditRovY},
      {"Č(s)\t", &TPanelTexts::EditRovZ},
      {"-8", &TPanelTexts::EditX1},
      {"", &TPanelTexts::EditX2},
      {"  -9", &TPanelTexts::EditY1},
      {"8.00", &TPanelTexts::EditY2},
      {"-0.75", &TPanelTexts::EditR1},
      {"3 ", &TPanelTexts::EditR2},
      {"1e0", &TPanelTexts::EditS1},
      {"3,14", &TPanelTexts::EditS2},
      {"25\n", &TPanelTexts::EditD},
      {"-20", &TPanelTexts::EditAlfaLight},
      {"75°", &TPanelTexts::EditBetaLight},
      {"", &TPanelTexts::SpinEditAlfa},
      {std::string("9\0"
                   "0",
                   3),
       &TPanelTexts::SpinEditBeta},
  };
  for (const auto& [text, field] : fields) saved.Texts.*field = text;
  std::string error;
  ASSERT_TRUE(WriteScene(Path("all.quorvane"), saved, error)) << error;
  EXPECT_EQ(Slurp(Path("all.quorvane")).substr(0, 23), "{\n  \"quorvane-scene\": 1");
  TScene read;
  ASSERT_TRUE(ReadScene(Path("all.quorvane"), read, error)) << error;
  EXPECT_EQ(read.Title, saved.Title);
  EXPECT_EQ(read.Description, saved.Description);
  for (const auto& [text, field] : fields) EXPECT_EQ(read.Texts.*field, text);
}

// A scene that cannot be written leaves the old file; a text that is not
// UTF-8 (from a command line in another encoding) is refused by its key.
TEST_F(SceneTest, AFailedSaveLeavesTheOldFile) {
  Spit(Path("old.quorvane"), "old");
  TScene scene;
  scene.Texts.EditRovZ = "sin(r)\xff";
  std::string error;
  EXPECT_FALSE(WriteScene(Path("old.quorvane"), scene, error));
  EXPECT_EQ(error, Path("old.quorvane") + ": the text of \"z\" is not valid UTF-8");
  EXPECT_EQ(Slurp(Path("old.quorvane")), "old");
  EXPECT_FALSE(WriteScene(Path("no/such/dir/a.quorvane"), TScene{}, error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

// The examples of a directory, by title; files that are not scenes and files
// of other kinds are left out.
TEST_F(SceneTest, ListScenesSortsByTitleAndSkipsTheRest) {
  Spit(Path("b.quorvane"), R"({"quorvane-scene": 1, "title": "Alpha"})");
  Spit(Path("a.quorvane"), R"({"quorvane-scene": 1, "title": "Beta"})");
  Spit(Path("untitled.quorvane"), R"({"quorvane-scene": 1})");
  Spit(Path("broken.quorvane"), "{");
  Spit(Path("other.json"), R"({"quorvane-scene": 1, "title": "Other"})");
  const std::vector<TSceneEntry> entries = ListScenes(Path(""));
  std::vector<std::string> titles;
  for (const TSceneEntry& e : entries) titles.push_back(e.Title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Alpha", "Beta", "untitled"}));
  EXPECT_EQ(entries[0].Path.filename(), "b.quorvane");
  EXPECT_TRUE(ListScenes(Path("absent")).empty());
}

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
    const auto core = DrawWithCore(CoreTexts(scene));
    const std::string out = Path("scene.ppm");
    const ToolRun run = RunTool(Render, {"--scene", entry.path().string(), "-o", out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(SamePicture(core->drawing.Draw3D.Picture, ReadBack(out)));
  }
  EXPECT_GE(scenes, 16);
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
    Spit(file, c.text);
    cases.push_back({c.why, file, file + ":" + c.message});
  }
  cases.push_back({"no such file", Path("absent.quorvane"),
                   Path("absent.quorvane") + ": No such file or directory"});
  cases.push_back({"a directory", Path(""), Path("") + ": Is a directory"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string out = Path("out.ppm"), saved = Path("saved.quorvane");
    Spit(saved, "kept");
    const ToolRun run = RunTool(Render, {"--scene", c.file, "-o", out, "--save-scene", saved});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "quorvane-render: " + c.message + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(Slurp(saved), "kept");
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
  Spit(Path("z.quorvane"), R"({"quorvane-scene": 1, "title": "Zed", "z": "r", "alpha": "60"})");
  TPanelTexts expected;
  expected.EditRovZ = "r";
  expected.SpinEditAlfa = "45";
  const auto core = DrawWithCore(expected);
  const ToolRun run =
      RunTool(Render, {"--beta", "80", "--scene", Path("z.quorvane"), "--alpha", "45", "-o",
                       Path("z.ppm"), "--save-scene", Path("z2.quorvane")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(SamePicture(core->drawing.Draw3D.Picture, ReadBack(Path("z.ppm"))));
  TScene saved;
  std::string error;
  ASSERT_TRUE(ReadScene(Path("z2.quorvane"), saved, error)) << error;
  EXPECT_EQ(saved.Title, "Zed");
  EXPECT_EQ(saved.Texts.SpinEditAlfa, "45");
  EXPECT_EQ(saved.Texts.SpinEditBeta, "25");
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
  Spit(Path("long.quorvane"), "{\"quorvane-scene\": 1, \"x\": \"" + x + "\"" + limits + "}");
  const ToolRun run = RunTool(Render, {"--scene", Path("long.quorvane"), "-o", Path("long.ppm")});
  ASSERT_EQ(run.status, 0) << run.err;
  TPanelTexts short_form;
  short_form.EditRovX = "sin(r)*(1+s)+2";
  short_form.EditR1 = short_form.EditR2 = "1";
  short_form.EditS2 = "1";
  const auto core = DrawWithCore(short_form);
  EXPECT_TRUE(SamePicture(core->drawing.Draw3D.Picture, ReadBack(Path("long.ppm"))));
  TPanelTexts without_tail = short_form;
  without_tail.EditRovX = "sin(r)*(1+s)";
  EXPECT_FALSE(SamePicture(DrawWithCore(without_tail)->drawing.Draw3D.Picture,
                           core->drawing.Draw3D.Picture));
}

// A scene that cannot be written is status 3 and leaves the old file; a text
// that is not UTF-8 (a command line in another encoding) is named by its key.
TEST_F(SceneRenderTest, AFailedSaveIsStatus3AndLeavesTheOldFile) {
  Spit(Path("old.quorvane"), "old");
  const ToolRun run = RunTool(Render, {"--x", "sin(r)\xff", "--save-scene", Path("old.quorvane")});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "quorvane-render: " + Path("old.quorvane") +
                         ": the text of \"x\" is not valid UTF-8\n");
  EXPECT_EQ(Slurp(Path("old.quorvane")), "old");
  const ToolRun missing = RunTool(Render, {"--save-scene", Path("no/such/dir/a.quorvane")});
  EXPECT_EQ(missing.status, 3);
  EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos) << missing.err;
  const ToolRun empty = RunTool(Render, {"--save-scene", ""});
  EXPECT_EQ(empty.status, 2);
}

}  // namespace
}  // namespace quorvane::testing
