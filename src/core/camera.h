// TCamera: the eye, the picture plane and the central projection from space
// onto it.
#pragma once

#include <cstdint>

#include "geometry.h"
#include "runtime.h"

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

// The projection is inline: the painting runs it for every corner it draws.

inline TPoint3D TCamera::CentralToPlane(const TPoint3D& p) const {
  const TPoint3D& e = Eye;
  const TPoint3D& n = ViewNormal;
  const double numerator = FSub(FSub(FMul(-n.x, e.x), FMul(n.y, e.y)), FMul(n.z, e.z));
  const double dx = FSub(p.x, e.x);
  const double dy = FSub(p.y, e.y);
  const double dz = FSub(p.z, e.z);
  const double denominator = FAdd(FAdd(FMul(dx, n.x), FMul(dy, n.y)), FMul(dz, n.z));
  // Zero for a point in the plane through the eye parallel to the picture
  // plane: the division faults.
  const double t = FDiv(numerator, denominator);
  return TPoint3D{FAdd(FMul(dx, t), e.x), FAdd(FMul(dy, t), e.y), FAdd(FMul(dz, t), e.z)};
}

inline TPlanePoint TCamera::Project(const TPoint3D& p) const {
  return TPlanePoint{FAdd(FAdd(FMul(AxisX.u, p.x), FMul(AxisY.u, p.y)), FMul(AxisZ.u, p.z)),
                     FAdd(FAdd(FMul(AxisX.v, p.x), FMul(AxisY.v, p.y)), FMul(AxisZ.v, p.z))};
}

}  // namespace quorvane
