// Scene files: reading and writing them, listing a directory's, and the
// gallery drawn scene by scene.
#include "io/scene_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/drawing.h"
#include "core/panel_fields.h"
#include "support/core_drawing.h"
#include "support/scene_cases.h"
#include "support/scratch_dir.h"

namespace quorvane::testing {
namespace {

const std::filesystem::path Gallery = QV_SCENES_DIR;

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
    // Leaving x1, x2 or y1 keeps the scene's framing: it asks for the round
    // aspect and its y2 is the one that aspect gives.
    EXPECT_EQ(scene.Aspect, TAspect::Round);
    TDrawing leaving;
    leaving.SetAspect(scene.Aspect);
    EXPECT_EQ(scene.Texts.EditY2,
              leaving.SetY2(scene.Texts.EditX1, scene.Texts.EditX2, scene.Texts.EditY1, 500, 500));

    const auto core = DrawWithCore(CoreTexts(scene));
    ASSERT_FALSE(core->error) << *core->error;
    for (const TFormulaReport& report : core->drawing.Reports())
      EXPECT_FALSE(report.Failed())
          << report.Message->English << " at r = " << report.R << ", s = " << report.S;
    EXPECT_GT(core->drawing.Stats().Triangles, 0);
    EXPECT_EQ(core->drawing.Stats().Filled, core->drawing.Stats().Triangles);
    const TPicture& picture = core->drawing.Picture();
    int64_t painted = 0;
    for (int32_t y = 0; y < picture.Height(); ++y)
      for (int32_t x = 0; x < picture.Width(); ++x)
        if (!(picture.Pixel(x, y) == TRgb{255, 255, 230})) ++painted;
    EXPECT_GE(painted * 100, int64_t{15} * picture.Width() * picture.Height())
        << painted << " pixels painted";
  }
}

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
  EXPECT_EQ(FileBytes(Path("all.quorvane")).substr(0, 23), "{\n  \"quorvane-scene\": 1");
  TScene read;
  ASSERT_TRUE(ReadScene(Path("all.quorvane"), read, error)) << error;
  EXPECT_EQ(read.Title, saved.Title);
  EXPECT_EQ(read.Description, saved.Description);
  for (const auto& [text, field] : fields) EXPECT_EQ(read.Texts.*field, text);
}

// The aspect survives a save and a reading; a scene with the designed one is
// written as format 1 without the key, so older readers take it.
TEST_F(SceneTest, TheAspectReadsBackAndOnlyARoundOneNeedsFormat2) {
  std::string error;
  for (const TAspect aspect : {TAspect::Designed, TAspect::Round}) {
    SCOPED_TRACE(std::string(AspectName(aspect)));
    TScene saved;
    saved.Title = "t";
    saved.Aspect = aspect;
    ASSERT_TRUE(WriteScene(Path("a.quorvane"), saved, error)) << error;
    const std::string bytes = FileBytes(Path("a.quorvane"));
    const bool round = aspect == TAspect::Round;
    EXPECT_EQ(bytes.substr(0, 23),
              round ? "{\n  \"quorvane-scene\": 2" : "{\n  \"quorvane-scene\": 1");
    EXPECT_EQ(bytes.find("\"aspect\": \"round\"") != std::string::npos, round) << bytes;
    EXPECT_EQ(bytes.find("aspect") != std::string::npos, round) << bytes;
    TScene read;
    read.Aspect = round ? TAspect::Designed : TAspect::Round;
    ASSERT_TRUE(ReadScene(Path("a.quorvane"), read, error)) << error;
    EXPECT_EQ(read.Aspect, aspect);
  }
  TScene scene;
  ASSERT_TRUE(
      ParseScene(R"({"quorvane-scene": 2, "aspect": "designed", "x2": "8"})", "f", scene, error))
      << error;
  EXPECT_EQ(scene.Aspect, TAspect::Designed);
  EXPECT_EQ(scene.Texts.EditX2, "8");
  ASSERT_TRUE(ParseScene(R"({"quorvane-scene": 2})", "f", scene, error)) << error;
  EXPECT_EQ(scene.Aspect, TAspect::Designed);
}

// Each key of the look, written as format 2 with that key alone (every
// other choice designed) and read back to the same look; a colour read in
// upper case is written in lower case.
TEST_F(SceneTest, EveryLookKeyReadsBackAndAloneMakesFormat2) {
  const struct {
    const char* key;
    const char* text;     // in the file as read
    const char* written;  // in the file as written
    void (*sets)(TFineOptions&);
  } cases[] = {
      {"grid", "1000,250", "1000,250", [](TFineOptions& o) { o.GridR = 1000, o.GridS = 250; }},
      {"grid", "80,21", "80,21", [](TFineOptions& o) { o.GridS = 21; }},
      {"grid", "2097151,1", "2097151,1", [](TFineOptions& o) { o.GridR = 2097151, o.GridS = 1; }},
      {"depth", "pixel", "pixel", [](TFineOptions& o) { o.Depth = TDepthMode::Pixel; }},
      {"axis", "hidden", "hidden", [](TFineOptions& o) { o.Axis = false; }},
      {"shading", "smooth", "smooth", [](TFineOptions& o) { o.Shading = TShading::Smooth; }},
      {"colour", "z", "z", [](TFineOptions& o) { o.ColourBy = TColourBy::Z; }},
      {"colour", "r", "r", [](TFineOptions& o) { o.ColourBy = TColourBy::R; }},
      {"colour", "s", "s", [](TFineOptions& o) { o.ColourBy = TColourBy::S; }},
      {"palette", "cividis", "cividis", [](TFineOptions& o) { o.Palette = TPalette::Cividis; }},
      {"palette", "plasma", "plasma", [](TFineOptions& o) { o.Palette = TPalette::Plasma; }},
      {"palette", "inferno", "inferno", [](TFineOptions& o) { o.Palette = TPalette::Inferno; }},
      {"palette", "magma", "magma", [](TFineOptions& o) { o.Palette = TPalette::Magma; }},
      {"palette", "grey", "grey", [](TFineOptions& o) { o.Palette = TPalette::Grey; }},
      {"front", "#3366CC", "#3366cc",
       [](TFineOptions& o) {
         o.Front = TRgb{0x33, 0x66, 0xcc};
       }},
      {"back", "#000000", "#000000",
       [](TFineOptions& o) {
         o.Back = TRgb{0, 0, 0};
       }},
      {"background", "#ffffff", "#ffffff",
       [](TFineOptions& o) {
         o.Background = TRgb{255, 255, 255};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.text);
    TScene read;
    std::string error;
    ASSERT_TRUE(
        ParseScene(std::string(R"({"quorvane-scene": 2, ")") + c.key + "\": \"" + c.text + "\"}",
                   "f", read, error))
        << error;
    TFineOptions expected;
    c.sets(expected);
    EXPECT_EQ(read.Look, expected);
    ASSERT_TRUE(WriteScene(Path("look.quorvane"), read, error)) << error;
    const std::string bytes = FileBytes(Path("look.quorvane"));
    const std::string start = std::string("{\n  \"quorvane-scene\": 2,\n  \"") + c.key;
    EXPECT_EQ(bytes.substr(0, start.size()), start) << bytes;
    EXPECT_NE(bytes.find("\"" + std::string(c.key) + "\": \"" + c.written + "\""),
              std::string::npos)
        << bytes;
    TScene again;
    ASSERT_TRUE(ReadScene(Path("look.quorvane"), again, error)) << error;
    EXPECT_EQ(again.Look, expected);
  }
}

// Every key at once, with the aspect, in the writer's order before the
// fields; reading it back gives the same scene.
TEST_F(SceneTest, AWholeLookReadsBack) {
  TScene saved;
  saved.Title = "Fine";
  saved.Aspect = TAspect::Round;
  saved.Look.GridR = 400;
  saved.Look.GridS = 100;
  saved.Look.Depth = TDepthMode::Pixel;
  saved.Look.Axis = false;
  saved.Look.Shading = TShading::Smooth;
  saved.Look.ColourBy = TColourBy::S;
  saved.Look.Palette = TPalette::Magma;
  saved.Look.Front = TRgb{1, 2, 3};
  saved.Look.Back = TRgb{250, 251, 252};
  saved.Look.Background = TRgb{0x10, 0x20, 0x30};
  std::string json, error;
  ASSERT_TRUE(SceneToJson(saved, json, error)) << error;
  EXPECT_EQ(json.substr(0, json.find("  \"x\"")), R"({
  "quorvane-scene": 2,
  "title": "Fine",
  "aspect": "round",
  "grid": "400,100",
  "depth": "pixel",
  "axis": "hidden",
  "shading": "smooth",
  "colour": "s",
  "palette": "magma",
  "front": "#010203",
  "back": "#fafbfc",
  "background": "#102030",
)");
  TScene read;
  ASSERT_TRUE(ParseScene(json, "f", read, error)) << error;
  EXPECT_EQ(read.Title, saved.Title);
  EXPECT_EQ(read.Aspect, saved.Aspect);
  EXPECT_EQ(read.Look, saved.Look);
  // The designed choices written out in a format 2 file read as the design.
  ASSERT_TRUE(ParseScene(R"({"quorvane-scene": 2, "grid": "80,20", "depth": "sort",
      "axis": "shown", "shading": "flat", "colour": "sides", "palette": "viridis"})",
                         "f", read, error))
      << error;
  EXPECT_EQ(read.Look, TFineOptions());
  ASSERT_TRUE(SceneToJson(read, json, error)) << error;
  EXPECT_EQ(json.substr(0, 23), "{\n  \"quorvane-scene\": 1");
}

// A format 1 file as today's program writes it opens with the designed look
// and is written again byte for byte: a scene of the designed look stays
// format 1, every reader of it unchanged.
TEST_F(SceneTest, AFormat1FileOpensUnchangedAndIsWrittenAgainAsIs) {
  const std::string torus = R"json({
  "quorvane-scene": 1,
  "title": "Torus",
  "description": "A ring torus: a circle of radius 2.5 swept around a circle of radius 6.",
  "x": "(6+2.5*cos(s))*cos(r)",
  "y": "(6+2.5*cos(s))*sin(r)",
  "z": "2.5*sin(s)",
  "x1": "-10",
  "x2": "10",
  "y1": "-14",
  "y2": "10",
  "r1": "0",
  "r2": "6.2832",
  "s1": "0",
  "s2": "6.2832",
  "distance": "40",
  "light-alpha": "60",
  "light-beta": "30",
  "alpha": "30",
  "beta": "25"
}
)json";
  TScene scene;
  scene.Look.GridR = 7;  // overwritten: a scene's look is the file's
  std::string error, json;
  ASSERT_TRUE(ParseScene(torus, "torus.quorvane", scene, error)) << error;
  EXPECT_EQ(scene.Look, TFineOptions());
  EXPECT_EQ(scene.Aspect, TAspect::Designed);
  EXPECT_EQ(scene.Texts.EditRovX, "(6+2.5*cos(s))*cos(r)");
  ASSERT_TRUE(SceneToJson(scene, json, error)) << error;
  EXPECT_EQ(json, torus);
  // The threads are no part of a scene: nothing is written for them.
  scene.Look.Threads = 3;
  ASSERT_TRUE(SceneToJson(scene, json, error)) << error;
  EXPECT_EQ(json, torus);
}

// A scene that cannot be written leaves the old file; a text that is not
// UTF-8 (from a command line in another encoding) is refused by its key.
TEST_F(SceneTest, AFailedSaveLeavesTheOldFile) {
  WriteBytes(Path("old.quorvane"), "old");
  TScene scene;
  scene.Texts.EditRovZ = "sin(r)\xff";
  std::string error;
  EXPECT_FALSE(WriteScene(Path("old.quorvane"), scene, error));
  EXPECT_EQ(error, Path("old.quorvane") + ": the text of \"z\" is not valid UTF-8");
  EXPECT_EQ(FileBytes(Path("old.quorvane")), "old");
  EXPECT_FALSE(WriteScene(Path("no/such/dir/a.quorvane"), TScene{}, error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

// The examples of a directory, by title; files that are not scenes and files
// of other kinds are left out.
TEST_F(SceneTest, ListScenesSortsByTitleAndSkipsTheRest) {
  WriteBytes(Path("b.quorvane"), R"({"quorvane-scene": 1, "title": "Alpha"})");
  WriteBytes(Path("a.quorvane"), R"({"quorvane-scene": 1, "title": "Beta"})");
  WriteBytes(Path("untitled.quorvane"), R"({"quorvane-scene": 1})");
  WriteBytes(Path("broken.quorvane"), "{");
  WriteBytes(Path("other.json"), R"({"quorvane-scene": 1, "title": "Other"})");
  const std::vector<TSceneEntry> entries = ListScenes(Path(""));
  std::vector<std::string> titles;
  for (const TSceneEntry& e : entries) titles.push_back(e.Title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Alpha", "Beta", "untitled"}));
  EXPECT_EQ(entries[0].Path.filename(), "b.quorvane");
  EXPECT_TRUE(ListScenes(Path("absent")).empty());
}

}  // namespace
}  // namespace quorvane::testing
