// The core's own drawing, made as the program makes it, for the tests to
// compare a tool's or a file's picture against.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/drawing.h"
#include "core/picture.h"
#include "io/scene_file.h"

namespace quorvane::testing {

// One drawing, made as the program makes it, and what it left.
struct CoreDrawing {
  TDrawing drawing;
  std::optional<std::string> error;  // the fault's message, if one ended it
  std::vector<TPicture> repainted;   // the picture at every repaint
};

// Draws with the core directly: the full redraw, or the build-up without the
// pause, after SetY2 for a client area when one is given, in the look given
// (the designed one unless given). The window keeps a copy of the picture at
// every repaint.
std::unique_ptr<CoreDrawing> DrawWithCore(const TPanelTexts& panel, bool build_up = false,
                                          std::optional<std::pair<int, int>> sync_y2 = {},
                                          const TFineOptions& look = TFineOptions());

// The core's texts of a scene, converted as the tool converts its options.
TPanelTexts CoreTexts(const TScene& scene);

// Pictures equal byte for byte; on failure, says where they first differ.
::testing::AssertionResult SamePicture(const TPicture& expected, const TPicture& actual);

// The picture in the file, read with the tests' own reader.
TPicture ReadBack(const std::string& path);

}  // namespace quorvane::testing
