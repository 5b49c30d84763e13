// Points and vectors in space, pixel points, and the small vector operations
// of the camera and the shading. Every sum and product is a checked Double
// operation in the order written beside it.
#pragma once

#include <cstdint>

#include "core/checked.h"

namespace quorvane {

// A point or a vector in space.
struct TPoint3D {
  double x = 0.0, y = 0.0, z = 0.0;
};

// A point of the picture plane: u to the right, v upward.
struct TPlanePoint {
  double u = 0.0, v = 0.0;
};

// A point of the picture before rounding: x = ScaleX * u + ShiftX and
// y = ShiftY - ScaleY * v, in pixels (column to the right, row downward).
struct TPicturePoint {
  double x = 0.0, y = 0.0;
};

// A pixel: x the column (0 at the left), y the row (0 at the top).
struct TPixelPoint {
  int32_t x = 0, y = 0;
};

// The unit vector for a horizontal angle a (in the x-y plane, from x toward
// y) and a vertical angle b (upward), both in degrees:
// (cos a * cos b, sin a * cos b, sin b).
TPoint3D AnglesToVector(double a, double b);
// The operations below are inline: the shading and the projection call
// them for every facet.

// to - from: the vector from the point from to the point to.
inline TPoint3D VecFromTo(const TPoint3D& from, const TPoint3D& to) {
  return TPoint3D{FSub(to.x, from.x), FSub(to.y, from.y), FSub(to.z, from.z)};
}
// a.x * b.x + a.y * b.y + a.z * b.z, summed in this order.
inline double Dot(const TPoint3D& a, const TPoint3D& b) {
  return FAdd(FAdd(FMul(a.x, b.x), FMul(a.y, b.y)), FMul(a.z, b.z));
}
// a x b, the right-handed cross product.
inline TPoint3D Cross(const TPoint3D& a, const TPoint3D& b) {
  return TPoint3D{FSub(FMul(a.y, b.z), FMul(b.y, a.z)), FSub(FMul(b.x, a.z), FMul(a.x, b.z)),
                  FSub(FMul(a.x, b.y), FMul(b.x, a.y))};
}
// sqrt(a.x^2 + a.y^2 + a.z^2).
inline double VecLength(const TPoint3D& a) {
  return FSqrt(FAdd(FAdd(FMul(a.x, a.x), FMul(a.y, a.y)), FMul(a.z, a.z)));
}
// A vector and its length, worked out when first asked for and kept: the
// shading asks for a facet's normal's length twice, and for the light's at
// every facet. A length whose working out faults is not kept, so asking
// again raises the fault again.
class TMeasuredVector {
 public:
  explicit TMeasuredVector(const TPoint3D& v) : v_(v) {}
  const TPoint3D& Vector() const { return v_; }
  double Length() {
    if (!known_) {
      length_ = VecLength(v_);
      known_ = true;
    }
    return length_;
  }

 private:
  TPoint3D v_;
  double length_ = 0.0;
  bool known_ = false;
};
// The cosine of the angle between a and b; 0 when either is shorter than
// 1e-25 (the length of b is not asked for when a is short).
[[gnu::always_inline]] inline double CosAngle(TMeasuredVector& a, TMeasuredVector& b) {
  // A facet collapsed to a line or a point has a normal of (almost) zero
  // length: its cosine is 0 instead of a division by zero.
  constexpr double kShort = 1e-25;
  const double la = a.Length();
  if (la < kShort) return 0.0;
  const double lb = b.Length();
  if (lb < kShort) return 0.0;
  return FDiv(FDiv(Dot(a.Vector(), b.Vector()), la), lb);
}
inline double CosAngle(const TPoint3D& a, const TPoint3D& b) {
  TMeasuredVector ma(a), mb(b);
  return CosAngle(ma, mb);
}

}  // namespace quorvane
