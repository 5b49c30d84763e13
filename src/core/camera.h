// TCamera: the eye, the picture plane and the central projection from space
// onto it.
#pragma once

#include <cstdint>

#include "geometry.h"

namespace quorvane {

class TCamera {
 public:
  // Projection kind; 2 is the central projection.
  uint8_t ProjKind = 0;
  // Distance of the eye from the origin; the eye; the picture plane's unit
  // normal toward the eye.
  double CenterDist = 0.0;
  TPoint3D Eye, ViewNormal;
  // Images in the picture plane of the unit vectors along x, y and z.
  TPlanePoint AxisX, AxisY, AxisZ;

  // Places the eye (written to eye, normally the field Eye) from the
  // horizontal angle alfa, the vertical angle beta (degrees) and the distance,
  // and sets ProjKind, ViewNormal and the axis images.
  void SetCamera(TPoint3D& eye, double alfa, double beta, double distance);
  // The point where the line from the eye through p meets the picture plane.
  TPoint3D CentralToPlane(const TPoint3D& p) const;
  // Picture-plane coordinates of a point of the plane.
  TPlanePoint Project(const TPoint3D& p) const;
};

}  // namespace quorvane
