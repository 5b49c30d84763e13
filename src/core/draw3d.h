// TDraw3D: the view state. The picture with its raster operations (TRaster),
// the camera (TCamera), the light, the world window and the parameter limits
// and steps; and the operations that need both halves: a facet triangle
// carried from space into the picture.
#pragma once

#include <array>

#include "core/camera.h"
#include "core/geometry.h"
#include "core/picture.h"
#include "core/raster.h"
#include "core/triangle_sink.h"

namespace quorvane {

// A corner of a facet carried into the picture: where it falls before the
// rounding, and its pixel.
struct TProjectedCorner {
  TPicturePoint At;
  TPixelPoint Pixel;
};

class TDraw3D : public TRaster, public TCamera {
 public:
  // Light angles (degrees) and the unit vector toward the light.
  double AlfaLight = 0.0, BetaLight = 0.0;
  TPoint3D LightDir;
  // World window, parameter limits and steps.
  double X1 = 0.0, X2 = 0.0, Y1 = 0.0, Y2 = 0.0;
  double R1 = 0.0, R2 = 0.0, RStep = 0.0;
  double S1 = 0.0, S2 = 0.0, SStep = 0.0;

  // The three corners of a triangle projected from the eye: all three into
  // the plane, then all three projected, then each corner's column and row,
  // so a fault comes from the first of these steps that raises it.
  std::array<TProjectedCorner, 3> ProjectTriangle(const TPoint3D& k1, const TPoint3D& k2,
                                                  const TPoint3D& k3) const;
  // One corner projected alone, its steps in the same order: for a
  // triangle whose other corners have just been projected without a fault.
  TProjectedCorner ProjectCorner(const TPoint3D& k) const;
};

}  // namespace quorvane
