// The pixels of a line between two pixels, as the raster draws lines and
// the outlines of its triangles.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/geometry.h"

namespace quorvane {

// Traces the line from p to q and hands its pixels to run(y, x0, x1), a run
// of the pixels x0 to x1 of row y at a time, in the order the line is traced:
// from its left end (a vertical line from p), one pixel per step along the
// major axis, the minor coordinate moving when the decision value is above
// 0. Integer arithmetic only; the pixels do not depend on the order of the
// ends.
template <class Run>
[[gnu::always_inline]] inline void TraceLine(const TPixelPoint& p, const TPixelPoint& q,
                                             Run&& run) {
  TPixelPoint a = p, b = q;
  int32_t dx = b.x - a.x;
  if (dx < 0) {
    std::swap(a, b);
    dx = -dx;
  }
  const int32_t dy = b.y - a.y;
  const int32_t step_y = dy > 0 ? 1 : -1;
  const int32_t ady = std::abs(dy);

  int32_t x = a.x, y = a.y;
  if (ady <= dx) {
    // x is the major axis: one column per step; a row's pixels are a run
    // that ends where y moves.
    const int32_t big = dx, small = ady;
    int32_t decision = 2 * small - big;
    int32_t start = x;
    for (int32_t k = 0; k < big; ++k) {
      ++x;
      if (decision > 0) {
        run(y, start, x - 1);
        y += step_y;
        start = x;
        decision += 2 * (small - big);
      } else {
        decision += 2 * small;
      }
    }
    run(y, start, x);
  } else {
    // y is the major axis: one row per step, one pixel a row.
    const int32_t big = ady, small = dx;
    int32_t decision = 2 * small - big;
    run(y, x, x);
    for (int32_t k = 0; k < big; ++k) {
      y += step_y;
      if (decision > 0) {
        ++x;
        decision += 2 * (small - big);
      } else {
        decision += 2 * small;
      }
      run(y, x, x);
    }
  }
}

}  // namespace quorvane
