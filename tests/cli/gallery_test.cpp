// The gallery of data/scenes framed: each scene's surface lies whole within
// the view window's 500 x 500 pixels, both as the designed program draws its
// fields and in the look the scene chooses (quorvane-render --scene).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/fine_options.h"
#include "core/picture.h"
#include "io/scene_file.h"
#include "support/core_drawing.h"
#include "support/scratch_dir.h"
#include "support/tool_run.h"

namespace quorvane::testing {
namespace {

const std::string Render = QV_RENDER_TOOL;

// The view window shows the top 500 x 500 pixels of the 500 x 600 picture.
constexpr int32_t ViewSide = 500;

// Whether every pixel not of the background lies inside the view, off its
// edges: a surface that reaches a row below the view, or the view's first or
// last row or column, is cut off in the window.
::testing::AssertionResult WithinTheView(const TPicture& picture, TRgb background) {
  if (picture.Width() != ViewSide || picture.Height() != ViewSide + 100)
    return ::testing::AssertionFailure()
           << "the picture is " << picture.Width() << " x " << picture.Height();
  for (int32_t y = ViewSide; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x)
      if (picture.Pixel(x, y) != background)
        return ::testing::AssertionFailure()
               << "the surface reaches row " << y << " (column " << x << "), below the view";
  int64_t inside = 0;
  for (int32_t y = 0; y < ViewSide; ++y)
    for (int32_t x = 0; x < ViewSide; ++x) {
      if (picture.Pixel(x, y) == background) continue;
      if (x == 0 || y == 0 || x == ViewSide - 1 || y == ViewSide - 1)
        return ::testing::AssertionFailure()
               << "the surface reaches the view's edge at (" << x << ", " << y << ")";
      ++inside;
    }
  if (inside == 0) return ::testing::AssertionFailure() << "nothing but the background";
  return ::testing::AssertionSuccess();
}

TScene GalleryScene(const std::string& name) {
  TScene scene;
  std::string error;
  EXPECT_TRUE(ReadScene(std::string(QV_SCENES_DIR) + "/" + name, scene, error)) << error;
  return scene;
}

std::vector<std::filesystem::path> GalleryFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(QV_SCENES_DIR))
    if (entry.path().extension() == ".quorvane") files.push_back(entry.path());
  return files;
}

// The check finds a surface cut off at each edge of the view, and below it,
// where the window shows nothing though the picture holds it.
TEST(GalleryFraming, TheCheckFindsACutOffSurface) {
  struct Case {
    const char* why;
    std::string TPanelTexts::*field;
    std::string text;
    std::string reason;  // a part of the check's message; empty when framed
  };
  const std::vector<Case> cases = {
      {"the torus as the gallery has it", nullptr, "", ""},
      {"cut at the left edge", &TPanelTexts::EditX1, "-3", "the view's edge at (0, "},
      {"cut at the top edge", &TPanelTexts::EditY2, "2", ", 0)"},
      // The window's lower edge raised: the lowest part of the surface falls
      // into the picture's last 100 rows, which the view window does not show.
      {"reaching below the view", &TPanelTexts::EditY1, "-6", "below the view"},
  };
  const TScene torus = GalleryScene("torus.quorvane");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TPanelTexts texts = CoreTexts(torus);
    if (c.field != nullptr) texts.*c.field = c.text;
    const auto core = DrawWithCore(texts);
    ASSERT_FALSE(core->error) << *core->error;
    const ::testing::AssertionResult framed = WithinTheView(core->drawing.Picture(), Background);
    EXPECT_EQ(bool(framed), c.reason.empty());
    EXPECT_NE(std::string(framed.message()).find(c.reason), std::string::npos) << framed.message();
  }
}

// Every scene of the gallery is framed as the designed program draws its
// fields, and in the look the scene chooses (on its background).
TEST_F(ScratchDirTest, EveryGallerySceneLiesWithinTheViewInBothLooks) {
  const std::vector<std::filesystem::path> files = GalleryFiles();
  EXPECT_GE(files.size(), 16u);
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    TScene scene;
    std::string error;
    ASSERT_TRUE(ReadScene(file.string(), scene, error)) << error;
    const auto designed = DrawWithCore(CoreTexts(scene));
    ASSERT_FALSE(designed->error) << *designed->error;
    EXPECT_TRUE(WithinTheView(designed->drawing.Picture(), Background)) << "as designed";

    const std::string out = Path("chosen.ppm");
    const ToolRun run = RunTool(Render, {"--scene", file.string(), "--threads", "2", "-o", out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(WithinTheView(ReadBack(out), scene.Look.Background.value_or(Background)))
        << "in the scene's look";
    // Each scene shows its surface in a look of its own.
    EXPECT_FALSE(IsDesignedDrawing(scene.Look));
  }
}

}  // namespace
}  // namespace quorvane::testing
