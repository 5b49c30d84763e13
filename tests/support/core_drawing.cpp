/*
 * Draws a panel's texts directly through TDrawing and compares pictures pixel by pixel.
 * DrawWithCore gathers the drawing, a fault's message and the window's frames in one CoreDrawing
 * that the caller owns. CoreTexts converts a scene's texts for it, and ReadBack loads a file's
 * picture for SamePicture to check.
 */
#include "support/core_drawing.h"

#include <sstream>

#include "core/checked.h"
#include "core/panel_fields.h"
#include "support/picture_read.h"
#include "support/recording_window.h"

namespace quorvane::testing {

std::unique_ptr<CoreDrawing> DrawWithCore(const TPanelTexts& panel_in, bool build_up,
                                          std::optional<std::pair<int, int>> sync_y2,
                                          const TFineOptions& look) {
  auto core = std::make_unique<CoreDrawing>();
  core->drawing.SetFineOptions(look);
  TPanelTexts panel = panel_in;
  test::RecordingWindow window(core->drawing.Picture());
  try {
    if (sync_y2)
      panel.EditY2 = core->drawing.SetY2(panel.EditX1, panel.EditX2, panel.EditY1, sync_y2->first,
                                         sync_y2->second);
    // Any synced y2 is already in the local panel copy, so both ways of drawing use it.
    if (build_up)
      core->drawing.Sroubuj(panel, window);
    else
      core->drawing.Plocha(panel, window);
  } catch (const FloatFault& f) {
    // A fault in SetY2 or in the painting ends up here, and the frames recorded before it are
    // still handed over below.
    core->error = f.what();
  }
  core->repainted = std::move(window.frames);
  return core;
}

TPanelTexts CoreTexts(const TScene& scene) { return Windows1250Texts(scene.Texts); }

::testing::AssertionResult SamePicture(const TPicture& expected, const TPicture& actual) {
  // Equal sizes keep the loop's coordinates valid in both pictures.
  if (expected.Width() != actual.Width() || expected.Height() != actual.Height())
    return ::testing::AssertionFailure()
           << "size " << actual.Width() << " x " << actual.Height() << ", expected "
           << expected.Width() << " x " << expected.Height();
  int64_t differing = 0;
  std::ostringstream first;
  for (int32_t y = 0; y < expected.Height(); ++y)
    for (int32_t x = 0; x < expected.Width(); ++x) {
      const TRgb e = expected.Pixel(x, y), a = actual.Pixel(x, y);
      if (e == a) continue;
      // The old count is tested, so only the first mismatch in row order is described: differences
      // at (3, 0) and (0, 1) report 2 pixels, first at (3, 0).
      if (differing++ == 0)
        first << "first at (" << x << ", " << y << "): " << int(a.red) << "," << int(a.green) << ","
              << int(a.blue) << " instead of " << int(e.red) << "," << int(e.green) << ","
              << int(e.blue);
    }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ; " << first.str();
}

TPicture ReadBack(const std::string& path) {
  TPicture picture;
  std::string error;
  // ASSERT_TRUE cannot be used in a function that returns a value, so after a failed read the
  // picture is still returned.
  EXPECT_TRUE(ReadPicture(path, picture, error)) << error;
  return picture;
}

}  // namespace quorvane::testing
