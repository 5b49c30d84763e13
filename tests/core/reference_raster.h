// The triangle fill as first written, kept beside the real one as its
// yardstick: the outline is drawn into the picture in MarkerColor with
// DrawLine, and each row of the bounding box is scanned for its outermost
// marker pixels, which bound the row's span.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/draw3d.h"
#include "core/picture.h"

namespace quorvane::test {

inline bool IsMarkerPixel(const TPicture& picture, int32_t x, int32_t y) {
  return picture.Pixel(x, y) == MarkerColor;
}

// Same contract as TRaster::FillTriangle.
inline bool ReferenceFillTriangle(TDraw3D& v, const TPixelPoint& p1, const TPixelPoint& p2,
                                  const TPixelPoint& p3, TRgb colour) {
  const int32_t min_x = std::min({p1.x, p2.x, p3.x});
  const int32_t max_x = std::max({p1.x, p2.x, p3.x});
  const int32_t min_y = std::min({p1.y, p2.y, p3.y});
  const int32_t max_y = std::max({p1.y, p2.y, p3.y});
  if (min_x < 0 || max_x >= v.Picture.Width() || min_y < 0 || max_y >= v.Picture.Height())
    return false;
  v.DrawLine(p1, p2, MarkerColor);
  v.DrawLine(p2, p3, MarkerColor);
  v.DrawLine(p1, p3, MarkerColor);
  for (int32_t y = min_y; y <= max_y; ++y) {
    int32_t left = min_x;
    while (left <= max_x && !IsMarkerPixel(v.Picture, left, y)) ++left;
    if (left > max_x) continue;
    int32_t right = max_x;
    while (right > left && !IsMarkerPixel(v.Picture, right, y)) --right;
    for (int32_t x = left; x <= right; ++x) {
      uint8_t* p = v.Picture.ScanLine(y) + 3 * static_cast<std::size_t>(x);
      p[0] = colour.blue;
      p[1] = colour.green;
      p[2] = colour.red;
    }
  }
  return true;
}

}  // namespace quorvane::test
