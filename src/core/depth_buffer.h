// TDepthBuffer: for every pixel of the picture, how near the surface that
// painted it is and which side of it the eye sees; and the rule that decides
// whether a triangle takes a pixel.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/page_block.h"

namespace quorvane {

// Depths whose nearness differs by at most this part of the larger, plus
// the change of nearness across one pixel of either triangle, are equal:
// two facets that meet, or two sheets of a surface that cover each other,
// differ by the rounding of their planes, by how flat facets stand for a
// curved surface, and, seen at a glancing angle, by where within a pixel
// each is sampled; they are decided by the tie rule instead.
inline constexpr double DepthTieTolerance = 1e-4;

class TDepthBuffer {
 public:
  // width x height pixels, every one as far as can be (nearness 0), its
  // side the back.
  void Reset(int32_t width, int32_t height);
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  // A pixel's nearness and slope (never below 0), the slope's sign telling
  // the side: set for the front. One cell holds what a pixel's test reads;
  // all bits zero is nearness 0 and a back.
  struct TCell {
    float Near, Slope;
  };
  // The cells of row y, from x = 0.
  TCell* Row(int32_t y) {
    return reinterpret_cast<TCell*>(cells_.Data()) +
           static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  }

  // Whether a triangle at nearness `nearness` (1 / depth along the view),
  // changing by `slope` across a pixel, seen from the front or the back,
  // takes pixel (x, y), and if so, marks it taken. Clearly nearer takes it; within
  // DepthTieTolerance it is a tie, and a tie takes the pixel unless the triangle shows its back
  // where the pixel shows a front: the painting order, far to near, decides the rest, the later
  // winning, as in the sorted painting.
  bool Take(int32_t x, int32_t y, double nearness, double slope, bool front) {
    return Take(Row(y)[x], nearness, slope, front);
  }
  // The same for the pixel whose cell is given.
  static bool Take(TCell& cell, double nearness, double slope, bool front) {
    const double held = cell.Near;
    const double held_slope = std::fabs(cell.Slope);
    const double slack = DepthTieTolerance * (held > nearness ? held : nearness) +
                         (held_slope > slope ? held_slope : slope);
    if (nearness < held - slack) return false;
    if (nearness <= held + slack && !front && std::signbit(cell.Slope)) return false;
    cell.Near = static_cast<float>(nearness);
    // The side is the sign bit alone, whatever the slope's own sign: a
    // back's slope of -0 or of a NaN with its sign set is not a front's.
    cell.Slope = std::copysign(static_cast<float>(slope), front ? -1.0F : 1.0F);
    return true;
  }

 private:
  int32_t width_ = 0, height_ = 0;
  std::size_t room_ = 0;
  // A fresh buffer's pages come zeroed from the system, not cleared here.
  // In huge pages: the fill's threads touch it first, reading each cell
  // before they write it, and in small pages each page would cost them two
  // faults (the zero page, then its copy, with the other processors' TLBs
  // flushed) taken by all of them at once on one lock.
  TPageBlock cells_;
};

}  // namespace quorvane
