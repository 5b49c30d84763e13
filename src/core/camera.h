// TCamera: the eye, the picture plane and the central projection from space
// onto it.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/checked.h"
#include "core/geometry.h"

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

  // Sets ProjKind, ViewNormal and the axis images for the horizontal angle
  // alfa and the vertical angle beta (degrees), and returns the eye at the
  // distance from the origin in that direction, for the caller to store in
  // Eye. A fault propagates before anything is returned.
  TPoint3D SetCamera(double alfa, double beta, double distance);
  // The point where the line from the eye through p meets the picture plane.
  TPoint3D CentralToPlane(const TPoint3D& p) const;
  // Picture-plane coordinates of a point of the plane.
  TPlanePoint Project(const TPoint3D& p) const;
};

// The projection is inline: the painting runs it for every corner it draws.
//
// Each step is a checked operation in the order written. The steps are run
// plain first: an infinity or a NaN carries through every sum, difference
// and product, and through a division by a finite divisor other than zero,
// and every value reaches the result or the divisor. So when the result and
// the divisor are finite and the divisor is not zero, no step failed, and
// the checked steps would give the same values without a fault. Otherwise
// the checked steps run and raise the fault of the first step that fails.

namespace camera_steps {

template <class Steps>
TPoint3D CentralToPlane(const TCamera& c, const TPoint3D& p, double& divisor) {
  using S = Steps;
  const TPoint3D& e = c.Eye;
  const TPoint3D& n = c.ViewNormal;
  const double numerator = S::Sub(S::Sub(S::Mul(-n.x, e.x), S::Mul(n.y, e.y)), S::Mul(n.z, e.z));
  const double dx = S::Sub(p.x, e.x);
  const double dy = S::Sub(p.y, e.y);
  const double dz = S::Sub(p.z, e.z);
  divisor = S::Add(S::Add(S::Mul(dx, n.x), S::Mul(dy, n.y)), S::Mul(dz, n.z));
  // Zero for a point in the plane through the eye parallel to the picture
  // plane: the division faults.
  const double t = S::Div(numerator, divisor);
  return TPoint3D{S::Add(S::Mul(dx, t), e.x), S::Add(S::Mul(dy, t), e.y),
                  S::Add(S::Mul(dz, t), e.z)};
}

template <class Steps>
TPlanePoint Project(const TCamera& c, const TPoint3D& p) {
  using S = Steps;
  return TPlanePoint{
      S::Add(S::Add(S::Mul(c.AxisX.u, p.x), S::Mul(c.AxisY.u, p.y)), S::Mul(c.AxisZ.u, p.z)),
      S::Add(S::Add(S::Mul(c.AxisX.v, p.x), S::Mul(c.AxisY.v, p.y)), S::Mul(c.AxisZ.v, p.z))};
}

}  // namespace camera_steps

inline TPoint3D TCamera::CentralToPlane(const TPoint3D& p) const {
  double divisor = 0.0;
  const TPoint3D q = camera_steps::CentralToPlane<TPlainSteps>(*this, p, divisor);
  if (std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(divisor) &&
      divisor != 0.0) [[likely]]
    return q;
  return camera_steps::CentralToPlane<TCheckedSteps>(*this, p, divisor);
}

inline TPlanePoint TCamera::Project(const TPoint3D& p) const {
  const TPlanePoint uv = camera_steps::Project<TPlainSteps>(*this, p);
  if (std::isfinite(uv.u) && std::isfinite(uv.v)) [[likely]]
    return uv;
  return camera_steps::Project<TCheckedSteps>(*this, p);
}

}  // namespace quorvane
