// TRaster: the picture and the operations that write it: sizing and
// clearing, the world-to-pixel mapping, lines and filled triangles.
#pragma once

#include <cstdint>

#include "core/checked.h"
#include "core/geometry.h"
#include "core/picture.h"

namespace quorvane {

class TRaster {
 public:
  // The image's bitmap; ImageWidth x ImageHeight is the image control's size.
  TPicture Picture;
  int32_t ImageWidth = 0, ImageHeight = 0;
  // World-to-pixel mapping.
  double ScaleX = 0.0, ScaleY = 0.0, ShiftX = 0.0, ShiftY = 0.0;

  // Sizes the image and its bitmap; the pixels are not cleared.
  void SetPictureSize(int32_t width, int32_t height);
  // Every pixel of the image gets the colour.
  void ClearPicture(TRgb colour);
  // The mapping that takes the corner (x1, y2) to pixel (0, 0) and (x2, y1)
  // to (W, H). Equal edges divide by zero.
  void SetWindow(double x1, double x2, double y1, double y2);
  // The column of u and the row of v, rounded half to even; the invalid
  // operation fault when the result does not fit a 32-bit integer.
  int32_t PixelX(double u) const { return RoundToInt32(PictureX(u)); }
  int32_t PixelY(double v) const { return RoundToInt32(PictureY(v)); }
  // The same mapping before the rounding: ScaleX x u + ShiftX and
  // ShiftY - ScaleY x v.
  double PictureX(double u) const { return FAdd(FMul(ScaleX, u), ShiftX); }
  double PictureY(double v) const { return FSub(ShiftY, FMul(ScaleY, v)); }
  // A Bresenham line, drawn only when both ends lie in the picture.
  void DrawLine(const TPixelPoint& p, const TPixelPoint& q, TRgb colour);
  // Fills each row of the triangle from its leftmost to its rightmost outline
  // pixel, the outline (DrawLine's three lines P1P2, P2P3, P1P3) included.
  // Returns false, drawing nothing, when its bounding box leaves the bitmap.
  bool FillTriangle(const TPixelPoint& p1, const TPixelPoint& p2, const TPixelPoint& p3,
                    TRgb colour);
  // Whether FillTriangle would draw the triangle: its bounding box lies in
  // the bitmap.
  bool TriangleInPicture(const TPixelPoint& p1, const TPixelPoint& p2, const TPixelPoint& p3) const;
};

}  // namespace quorvane
