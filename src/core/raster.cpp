// Sizing and clearing the picture, the world-to-pixel mapping, and lines and
// filled triangles written byte by byte into the picture's rows.
#include <algorithm>
#include <cstdlib>

#include "draw3d.h"
#include "runtime.h"

namespace quorvane {

namespace {

inline void PutPixel(uint8_t* row, int32_t x, uint8_t red, uint8_t green, uint8_t blue) {
  uint8_t* p = row + 3 * static_cast<std::size_t>(x);
  p[0] = blue;
  p[1] = green;
  p[2] = red;
}

inline bool IsMarker(const uint8_t* row, int32_t x) {
  const uint8_t* p = row + 3 * static_cast<std::size_t>(x);
  return p[0] == MarkerColor.blue && p[1] == MarkerColor.green && p[2] == MarkerColor.red;
}

}  // namespace

void TDraw3D::SetPictureSize(int32_t width, int32_t height) {
  Picture.SetSize(width, height);
  ImageWidth = Picture.Width();
  ImageHeight = Picture.Height();
}

void TDraw3D::ClearPicture(uint8_t red, uint8_t green, uint8_t blue) {
  for (int32_t y = 0; y < ImageHeight; ++y) {
    uint8_t* row = Picture.ScanLine(y);
    for (int32_t x = 0; x < ImageWidth; ++x) PutPixel(row, x, red, green, blue);
  }
}

void TDraw3D::SetWindow(double x1, double x2, double y1, double y2) {
  ScaleX = FDiv(ImageWidth, FSub(x2, x1));
  ScaleY = FDiv(ImageHeight, FSub(y2, y1));
  ShiftX = FMul(-x1, ScaleX);
  ShiftY = FMul(y2, ScaleY);
}

int32_t TDraw3D::PixelX(double u) const { return RoundToInt32(FAdd(FMul(ScaleX, u), ShiftX)); }

int32_t TDraw3D::PixelY(double v) const { return RoundToInt32(FSub(ShiftY, FMul(ScaleY, v))); }

void TDraw3D::DrawLine(const TPixelPoint& p, const TPixelPoint& q, uint8_t red, uint8_t green,
                       uint8_t blue) {
  const auto inside = [this](const TPixelPoint& a) {
    return a.x >= 0 && a.x < ImageWidth && a.y >= 0 && a.y < ImageHeight;
  };
  if (!inside(p) || !inside(q)) return;  // lines are not clipped

  // Trace from the left end; a vertical line from p.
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
  PutPixel(Picture.ScanLine(y), x, red, green, blue);
  if (ady <= dx) {
    // x is the major axis: one column per step.
    const int32_t big = dx, small = ady;
    int32_t decision = 2 * small - big;
    for (int32_t k = 0; k < big; ++k) {
      ++x;
      if (decision > 0) {
        y += step_y;
        decision += 2 * (small - big);
      } else {
        decision += 2 * small;
      }
      PutPixel(Picture.ScanLine(y), x, red, green, blue);
    }
  } else {
    // y is the major axis: one row per step.
    const int32_t big = ady, small = dx;
    int32_t decision = 2 * small - big;
    for (int32_t k = 0; k < big; ++k) {
      y += step_y;
      if (decision > 0) {
        ++x;
        decision += 2 * (small - big);
      } else {
        decision += 2 * small;
      }
      PutPixel(Picture.ScanLine(y), x, red, green, blue);
    }
  }
}

bool TDraw3D::FillTriangle(const TPixelPoint& p1, const TPixelPoint& p2, const TPixelPoint& p3,
                           uint8_t red, uint8_t green, uint8_t blue) {
  const int32_t min_x = std::min({p1.x, p2.x, p3.x});
  const int32_t max_x = std::max({p1.x, p2.x, p3.x});
  const int32_t min_y = std::min({p1.y, p2.y, p3.y});
  const int32_t max_y = std::max({p1.y, p2.y, p3.y});
  if (min_x < 0 || max_x >= Picture.Width() || min_y < 0 || max_y >= Picture.Height()) return false;

  DrawLine(p1, p2, MarkerColor.red, MarkerColor.green, MarkerColor.blue);
  DrawLine(p2, p3, MarkerColor.red, MarkerColor.green, MarkerColor.blue);
  DrawLine(p1, p3, MarkerColor.red, MarkerColor.green, MarkerColor.blue);

  // Each row is filled from its leftmost to its rightmost outline pixel, the
  // outline included, so no marker pixel is left behind. No facet colour and
  // not the background can be a marker pixel.
  for (int32_t y = min_y; y <= max_y; ++y) {
    uint8_t* row = Picture.ScanLine(y);
    int32_t left = min_x;
    while (left <= max_x && !IsMarker(row, left)) ++left;
    if (left > max_x) continue;
    int32_t right = max_x;
    while (right > left && !IsMarker(row, right)) --right;
    for (int32_t x = left; x <= right; ++x) PutPixel(row, x, red, green, blue);
  }
  return true;
}

}  // namespace quorvane
