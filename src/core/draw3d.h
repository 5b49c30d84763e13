// TDraw3D: the view state. The picture with its raster operations (TRaster),
// the camera (TCamera), the light, the world window and the parameter limits
// and steps; and the operations that need both halves: a facet triangle
// carried from space into the picture.
#pragma once

#include <array>

#include "camera.h"
#include "geometry.h"
#include "picture.h"
#include "raster.h"
#include "triangle_sink.h"

namespace quorvane {

class TDraw3D : public TRaster, public TCamera {
 public:
  // Light angles (degrees) and the unit vector toward the light.
  double AlfaLight = 0.0, BetaLight = 0.0;
  TPoint3D LightDir;
  // World window, parameter limits and steps.
  double X1 = 0.0, X2 = 0.0, Y1 = 0.0, Y2 = 0.0;
  double R1 = 0.0, R2 = 0.0, RStep = 0.0;
  double S1 = 0.0, S2 = 0.0, SStep = 0.0;

  // The pixels of the three corners projected from the eye; faults as the
  // projection and the mapping do. When corners is given, it receives them
  // in the picture before rounding.
  std::array<TPixelPoint, 3> ProjectFacetTriangle(
      const TPoint3D& k1, const TPoint3D& k2, const TPoint3D& k3,
      std::array<TPicturePoint, 3>* corners = nullptr) const;
  // Projects the three corners from the eye and fills the triangle of their
  // pixels. Returns what FillTriangle returned; corners as above.
  bool DrawFacetTriangle(const TPoint3D& k1, const TPoint3D& k2, const TPoint3D& k3, TRgb colour,
                         std::array<TPicturePoint, 3>* corners = nullptr);
};

}  // namespace quorvane
