// What one drawing counted, as far as it got.
#pragma once

#include <cstdint>

namespace quorvane {

struct TDrawStats {
  int32_t Frames = 0;     // frames begun
  int32_t Repaints = 0;   // pictures brought to the screen
  int32_t Strips = 0;     // strips made
  int32_t Sorts = 0;      // calls of the depth sort
  int32_t Paintings = 0;  // calls of the painter
  int64_t Triangles = 0;  // triangles handed to the fill
  int64_t Filled = 0;     // of them, those that painted
};

}  // namespace quorvane
