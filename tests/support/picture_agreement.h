// How a picture drawn from the painted triangles (a vector picture
// rasterised, or a scaled one box-filtered down) agrees with the exact
// picture; shared by the command-line and the GUI tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/picture.h"

namespace quorvane::agreement {

// The mean of each factor x factor block: a scaled picture at the exact
// picture's size.
inline TPicture BoxDown(const TPicture& big, int32_t factor) {
  TPicture small;
  if (factor < 1) return small;
  small.SetSize(big.Width() / factor, big.Height() / factor);
  for (int32_t y = 0; y < small.Height(); ++y)
    for (int32_t x = 0; x < small.Width(); ++x) {
      int sum[3] = {0, 0, 0};
      for (int32_t j = 0; j < factor; ++j)
        for (int32_t i = 0; i < factor; ++i) {
          const uint8_t* p = big.ScanLine(y * factor + j) + 3 * (x * factor + i);
          for (int c = 0; c < 3; ++c) sum[c] += p[c];
        }
      uint8_t* q = small.ScanLine(y) + 3 * x;
      for (int c = 0; c < 3; ++c)
        q[c] = uint8_t((sum[c] + factor * factor / 2) / (factor * factor));
    }
  return small;
}

// Counts over the exact picture's pixels, by their 3 x 3 neighbourhood.
// Inside a facet (the neighbourhood one colour) the drawn colour must be
// the exact one; on the painted area (no background in the neighbourhood)
// no channel may rise above every neighbour's, which is what a seam of
// background between two triangles does; amid the background it must be
// background.
struct Agreement {
  int64_t inside = 0, disagreeing = 0, painted = 0, seams = 0, background = 0, stained = 0;
};

// A drawn colour within this many steps of the exact one agrees; one pixel
// in Rarely may miss.
inline constexpr int Tolerance = 8;
inline constexpr int64_t Rarely = 2000;

inline Agreement Compare(const TPicture& exact, const TPicture& drawn) {
  Agreement a;
  if (exact.Width() != drawn.Width() || exact.Height() != drawn.Height()) return a;
  const auto far = [](int got, int want) { return std::abs(got - want) > Tolerance; };
  for (int32_t y = 1; y + 1 < exact.Height(); ++y)
    for (int32_t x = 1; x + 1 < exact.Width(); ++x) {
      const TRgb centre = exact.Pixel(x, y);
      bool uniform = true, background = false;
      int top[3] = {0, 0, 0};
      for (int32_t j = -1; j <= 1; ++j)
        for (int32_t i = -1; i <= 1; ++i) {
          const TRgb n = exact.Pixel(x + i, y + j);
          uniform = uniform && n == centre;
          background = background || n == Background;
          top[0] = std::max<int>(top[0], n.red);
          top[1] = std::max<int>(top[1], n.green);
          top[2] = std::max<int>(top[2], n.blue);
        }
      const TRgb d = drawn.Pixel(x, y);
      const int got[3] = {d.red, d.green, d.blue};
      const int want[3] = {centre.red, centre.green, centre.blue};
      const bool differs = far(got[0], want[0]) || far(got[1], want[1]) || far(got[2], want[2]);
      if (uniform && centre == Background) {
        ++a.background;
        a.stained += differs ? 1 : 0;
      }
      if (uniform && !background) {
        ++a.inside;
        a.disagreeing += differs ? 1 : 0;
      }
      if (!background) {
        ++a.painted;
        a.seams += (got[0] > top[0] + Tolerance || got[1] > top[1] + Tolerance ||
                    got[2] > top[2] + Tolerance)
                       ? 1
                       : 0;
      }
    }
  return a;
}

// Empty when the drawn picture agrees; otherwise what is wrong.
inline std::string Disagreement(const TPicture& exact, const TPicture& drawn) {
  if (exact.Width() != drawn.Width() || exact.Height() != drawn.Height())
    return "size " + std::to_string(drawn.Width()) + " x " + std::to_string(drawn.Height()) +
           " instead of " + std::to_string(exact.Width()) + " x " + std::to_string(exact.Height());
  const Agreement a = Compare(exact, drawn);
  if (a.disagreeing * Rarely <= a.inside && a.seams * Rarely <= a.painted &&
      a.stained * Rarely <= a.background)
    return "";
  return std::to_string(a.disagreeing) + " of " + std::to_string(a.inside) +
         " pixels inside facets disagree, " + std::to_string(a.seams) + " of " +
         std::to_string(a.painted) + " painted pixels are lighter than all their neighbours, " +
         std::to_string(a.stained) + " of " + std::to_string(a.background) +
         " background pixels are not background";
}

}  // namespace quorvane::agreement
