// A square icon from the picture: its top-left square (the view window's
// client area), scaled down with a box filter; as it is, or with the
// background left transparent.
#pragma once

#include <cstdint>
#include <vector>

#include "core/picture.h"

namespace quorvane {

// The size x size picture whose every pixel is the mean of the source pixels
// its area covers in the top-left min(W, H) square of picture (size >= 1).
TPicture IconFromPicture(const TPicture& picture, int32_t size);

// The width x height picture whose every pixel is the mean of the source
// pixels its area covers in the top-left from_width x from_height part of
// picture (a box filter; all four at least 1, the part within the picture).
TPicture ScaledDown(const TPicture& picture, int32_t from_width, int32_t from_height, int32_t width,
                    int32_t height);

// A square picture of red, green, blue and alpha bytes, row by row.
struct TRgbaIcon {
  int32_t Size = 0;
  std::vector<uint8_t> Rgba;
};

// IconFromPicture with the pixels of the background colour left out: every
// pixel's alpha is the share of its area that the rest covers, and its colour
// the mean of the rest (black where nothing covers it).
TRgbaIcon TransparentIcon(const TPicture& picture, int32_t size, TRgb background);

}  // namespace quorvane
