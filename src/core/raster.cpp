// Sizing and clearing the picture, the world-to-pixel mapping, and lines and
// filled triangles written byte by byte into the picture's rows.
#include "core/raster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/checked.h"
#include "core/line_trace.h"

namespace quorvane {

namespace {

// Sixteen pixels of one colour, blue, green, red each: whole runs are
// copied from it.
class TPixelPattern {
 public:
  TPixelPattern(uint8_t red, uint8_t green, uint8_t blue) {
    for (int i = 0; i < 48; i += 3) {
      bytes_[i] = blue;
      bytes_[i + 1] = green;
      bytes_[i + 2] = red;
    }
  }
  // Writes the colour into n pixels (n >= 1) from p on. The pattern's byte j
  // is the one for offset j of any run, so a short run is covered by two
  // copies of equal size from the pattern, one at each end, overlapping.
  void Fill(uint8_t* p, int32_t n) const {
    std::size_t left = 3 * static_cast<std::size_t>(n);
    for (; left > sizeof bytes_; left -= sizeof bytes_, p += sizeof bytes_)
      std::memcpy(p, bytes_, sizeof bytes_);
    if (left >= 16) {
      std::memcpy(p, bytes_, 16);
      if (left > 32) std::memcpy(p + 16, bytes_ + 16, 16);
      std::memcpy(p + left - 16, bytes_ + left - 16, 16);
    } else if (left >= 8) {
      std::memcpy(p, bytes_, 8);
      std::memcpy(p + left - 8, bytes_ + left - 8, 8);
    } else if (left >= 4) {
      std::memcpy(p, bytes_, 4);
      std::memcpy(p + left - 4, bytes_ + left - 4, 4);
    } else {
      std::memcpy(p, bytes_, 3);
    }
  }

 private:
  uint8_t bytes_[48];
};

}  // namespace

void TRaster::SetPictureSize(int32_t width, int32_t height) {
  Picture.SetSize(width, height);
  ImageWidth = Picture.Width();
  ImageHeight = Picture.Height();
}

void TRaster::ClearPicture(TRgb colour) {
  if (ImageWidth <= 0 || ImageHeight <= 0) return;
  // Every row is the same: write the first, copy it to the others.
  uint8_t* first = Picture.ScanLine(0);
  TPixelPattern(colour.red, colour.green, colour.blue).Fill(first, ImageWidth);
  const std::size_t row_bytes = 3 * static_cast<std::size_t>(ImageWidth);
  for (int32_t y = 1; y < ImageHeight; ++y) std::memcpy(Picture.ScanLine(y), first, row_bytes);
}

void TRaster::SetWindow(double x1, double x2, double y1, double y2) {
  ScaleX = FDiv(ImageWidth, FSub(x2, x1));
  ScaleY = FDiv(ImageHeight, FSub(y2, y1));
  ShiftX = FMul(-x1, ScaleX);
  ShiftY = FMul(y2, ScaleY);
}

void TRaster::DrawLine(const TPixelPoint& p, const TPixelPoint& q, TRgb rgb) {
  const uint8_t red = rgb.red, green = rgb.green, blue = rgb.blue;
  const auto inside = [this](const TPixelPoint& a) {
    return a.x >= 0 && a.x < ImageWidth && a.y >= 0 && a.y < ImageHeight;
  };
  if (!inside(p) || !inside(q)) return;  // lines are not clipped
  const TPixelPattern colour(red, green, blue);
  TraceLine(p, q, [&](int32_t y, int32_t x0, int32_t x1) {
    colour.Fill(Picture.ScanLine(y) + 3 * static_cast<std::size_t>(x0), x1 - x0 + 1);
  });
}

bool TRaster::TriangleInPicture(const TPixelPoint& p1, const TPixelPoint& p2,
                                const TPixelPoint& p3) const {
  return std::min({p1.x, p2.x, p3.x}) >= 0 && std::max({p1.x, p2.x, p3.x}) < Picture.Width() &&
         std::min({p1.y, p2.y, p3.y}) >= 0 && std::max({p1.y, p2.y, p3.y}) < Picture.Height();
}

bool TRaster::FillTriangle(const TPixelPoint& p1, const TPixelPoint& p2, const TPixelPoint& p3,
                           TRgb rgb) {
  const uint8_t red = rgb.red, green = rgb.green, blue = rgb.blue;
  if (!TriangleInPicture(p1, p2, p3)) return false;
  const int32_t min_x = std::min({p1.x, p2.x, p3.x});
  const int32_t max_x = std::max({p1.x, p2.x, p3.x});
  const int32_t min_y = std::min({p1.y, p2.y, p3.y});
  const int32_t max_y = std::max({p1.y, p2.y, p3.y});

  // Each row is filled from its leftmost to its rightmost outline pixel, the
  // outline being the three lines P1P2, P2P3 and P1P3 as DrawLine traces
  // them. Drawing that outline in MarkerColor and scanning the bounding box's
  // rows for it finds exactly the outline's own pixels, because no other
  // marker pixel is ever in the picture: the background and every facet
  // colour differ from it, and each fill covers all of its outline. So the
  // lines' pixels give each row's ends directly, and the cost is the
  // outline's length plus the pixels written, whatever the box.
  //
  // The ends are gathered for a band of rows at a time, on the stack; a
  // triangle taller than a band traces its outline once per band.
  constexpr int32_t Band = 1024;
  int32_t left[Band], right[Band];
  const TPixelPattern colour(red, green, blue);
  for (int32_t top = min_y;; top += Band) {
    const int32_t rows = std::min(Band, max_y - top + 1);
    std::fill_n(left, rows, max_x + 1);
    std::fill_n(right, rows, min_x - 1);
    const auto note = [&](int32_t y, int32_t x0, int32_t x1) {
      const uint32_t i = static_cast<uint32_t>(y - top);
      if (i >= static_cast<uint32_t>(rows)) return;
      left[i] = std::min(left[i], x0);
      right[i] = std::max(right[i], x1);
    };
    TraceLine(p1, p2, note);
    TraceLine(p2, p3, note);
    TraceLine(p1, p3, note);
    for (int32_t i = 0; i < rows; ++i) {
      const int32_t l = left[i], r = right[i];
      if (l > r) continue;  // no outline pixel in the row
      colour.Fill(Picture.ScanLine(top + i) + 3 * static_cast<std::size_t>(l), r - l + 1);
    }
    if (max_y - top < Band) break;
  }
  return true;
}

}  // namespace quorvane
