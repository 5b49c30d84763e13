// Points and vectors in space, pixel points, and the small vector operations
// of the camera and the shading. Every sum and product is a checked Double
// operation in the order written beside it.
#pragma once

#include <cstdint>

namespace quorvane {

// A point or a vector in space.
struct TPoint3D {
  double x = 0.0, y = 0.0, z = 0.0;
};

// A point of the picture plane: u to the right, v upward.
struct TPlanePoint {
  double u = 0.0, v = 0.0;
};

// A pixel: x the column (0 at the left), y the row (0 at the top).
struct TPixelPoint {
  int32_t x = 0, y = 0;
};

// The unit vector for a horizontal angle a (in the x-y plane, from x toward
// y) and a vertical angle b (upward), both in degrees:
// (cos a * cos b, sin a * cos b, sin b).
TPoint3D AnglesToVector(double a, double b);
// to - from: the vector from the point from to the point to.
TPoint3D VecFromTo(const TPoint3D& from, const TPoint3D& to);
// a.x * b.x + a.y * b.y + a.z * b.z, summed in this order.
double Dot(const TPoint3D& a, const TPoint3D& b);
// a x b, the right-handed cross product.
TPoint3D Cross(const TPoint3D& a, const TPoint3D& b);
// sqrt(a.x^2 + a.y^2 + a.z^2).
double VecLength(const TPoint3D& a);
// The cosine of the angle between a and b; 0 when either is shorter than
// 1e-25 (the length of b is not computed when a is short).
double CosAngle(const TPoint3D& a, const TPoint3D& b);

}  // namespace quorvane
