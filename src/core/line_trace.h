// The pixels of a line between two pixels, as the raster draws lines and
// the outlines of its triangles.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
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

// The rows of the outline of a triangle whose corners lie within three
// columns and three rows, from min_x and min_y on: row r's outline pixels
// run from Left[r] to Right[r] (Left[r] > Right[r] for a row it misses;
// slot 3 is not a row).
struct TSmallOutline {
  std::array<int32_t, 4> Left, Right;
};

namespace small_outline {

// Each of the three lines is its ends and, where it goes two steps along its
// major axis, the one pixel TraceLine puts between them; the corners given
// from (0, 0).
constexpr TSmallOutline Traced(TPixelPoint p1, TPixelPoint p2, TPixelPoint p3) {
  TSmallOutline o{};
  for (int r = 0; r < 4; ++r) {
    o.Left[r] = 3;
    o.Right[r] = -1;
  }
  const auto note = [&](int32_t row, int32_t x) {
    o.Left[row] = std::min(o.Left[row], x);
    o.Right[row] = std::max(o.Right[row], x);
  };
  const auto line = [&](TPixelPoint a, TPixelPoint b) {
    note(a.y, a.x);
    // Traced from its left end, as TraceLine traces it.
    if (b.x < a.x) std::swap(a, b);
    const int32_t dx = b.x - a.x, dy = b.y - a.y;
    const int32_t ady = dy < 0 ? -dy : dy, step_y = dy > 0 ? 1 : -1;
    // Along x, the middle column stays on a's row unless the line climbs
    // two rows (its decision value 2 ady - 2 above 0); along y, the middle
    // row stays in a's column (the decision value 2 dx - 2 is not above 0).
    const bool middle = dx == 2 || ady == 2;
    const int32_t mx = dx == 2 ? a.x + 1 : a.x;
    const int32_t my = dx == 2 ? (ady == 2 ? a.y + step_y : a.y) : a.y + step_y;
    note(middle ? my : 3, mx);
  };
  line(p1, p2);
  line(p2, p3);
  line(p3, p1);
  return o;
}

// The three rows of the outline of every such triangle, each row's first
// and last column from 0 (the first past the last for a row it misses), by
// the corners' places in the 3 x 3 pixels, Place(p1) + 9 Place(p2) + 81
// Place(p3).
struct TRows {
  std::array<int8_t, 3> Left, Right;
};
constexpr int32_t Place(TPixelPoint p) { return p.x + 3 * p.y; }
inline constexpr std::array<TRows, 729> kRows = [] {
  std::array<TRows, 729> rows{};
  for (int32_t i = 0; i < 729; ++i) {
    const auto corner = [&](int32_t place) { return TPixelPoint{place % 3, place / 3}; };
    const TSmallOutline o = Traced(corner(i % 9), corner(i / 9 % 9), corner(i / 81));
    for (int r = 0; r < 3; ++r) {
      rows[static_cast<std::size_t>(i)].Left[static_cast<std::size_t>(r)] =
          static_cast<int8_t>(o.Left[static_cast<std::size_t>(r)]);
      rows[static_cast<std::size_t>(i)].Right[static_cast<std::size_t>(r)] =
          static_cast<int8_t>(o.Right[static_cast<std::size_t>(r)]);
    }
  }
  return rows;
}();

}  // namespace small_outline

// The outline's rows of a triangle within three columns and three rows, its
// corners from (min_x, min_y) on, taken from the table: no tracing and no
// branches.
[[gnu::always_inline]] inline const small_outline::TRows& SmallOutlineRows(const TPixelPoint& p1,
                                                                           const TPixelPoint& p2,
                                                                           const TPixelPoint& p3,
                                                                           int32_t min_x,
                                                                           int32_t min_y) {
  const int32_t i = small_outline::Place({p1.x - min_x, p1.y - min_y}) +
                    9 * small_outline::Place({p2.x - min_x, p2.y - min_y}) +
                    81 * small_outline::Place({p3.x - min_x, p3.y - min_y});
  return small_outline::kRows[static_cast<std::size_t>(i)];
}

}  // namespace quorvane
