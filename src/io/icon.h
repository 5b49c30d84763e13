// A square icon from the picture: its top-left square (the view window's
// client area), scaled down with a box filter.
#pragma once

#include <cstdint>

#include "core/picture.h"

namespace quorvane {

// The size x size picture whose every pixel is the mean of the source pixels
// its area covers in the top-left min(W, H) square of picture (size >= 1).
TPicture IconFromPicture(const TPicture& picture, int32_t size);

}  // namespace quorvane
