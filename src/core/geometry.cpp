#include "geometry.h"

#include <cmath>

#include "runtime.h"

namespace quorvane {

TPoint3D AnglesToVector(double a, double b) {
  const double ra = Radians(a);
  const double rb = Radians(b);
  return TPoint3D{FMul(std::cos(ra), std::cos(rb)), FMul(std::sin(ra), std::cos(rb)), std::sin(rb)};
}

TPoint3D VecFromTo(const TPoint3D& from, const TPoint3D& to) {
  return TPoint3D{FSub(to.x, from.x), FSub(to.y, from.y), FSub(to.z, from.z)};
}

double Dot(const TPoint3D& a, const TPoint3D& b) {
  return FAdd(FAdd(FMul(a.x, b.x), FMul(a.y, b.y)), FMul(a.z, b.z));
}

TPoint3D Cross(const TPoint3D& a, const TPoint3D& b) {
  return TPoint3D{FSub(FMul(a.y, b.z), FMul(b.y, a.z)), FSub(FMul(b.x, a.z), FMul(a.x, b.z)),
                  FSub(FMul(a.x, b.y), FMul(b.x, a.y))};
}

double VecLength(const TPoint3D& a) {
  return FSqrt(FAdd(FAdd(FMul(a.x, a.x), FMul(a.y, a.y)), FMul(a.z, a.z)));
}

double CosAngle(const TPoint3D& a, const TPoint3D& b) {
  // A facet collapsed to a line or a point has a normal of (almost) zero
  // length: its cosine is 0 instead of a division by zero.
  constexpr double kShort = 1e-25;
  const double la = VecLength(a);
  if (la < kShort) return 0.0;
  const double lb = VecLength(b);
  if (lb < kShort) return 0.0;
  return FDiv(FDiv(Dot(a, b), la), lb);
}

}  // namespace quorvane
