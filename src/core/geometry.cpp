/*
 * Builds a unit direction from two degree angles through their radians' sines and cosines.
 */
#include "core/geometry.h"

#include <cmath>

#include "core/checked.h"

namespace quorvane {

TPoint3D AnglesToVector(double a, double b) {
  const double ra = Radians(a);
  const double rb = Radians(b);
  // With a = 90 and b = 0 this gives about (0, 1, 0).
  return TPoint3D{FMul(std::cos(ra), std::cos(rb)), FMul(std::sin(ra), std::cos(rb)), std::sin(rb)};
}

}  // namespace quorvane
