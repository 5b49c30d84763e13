// The camera and the central projection: the eye from two angles and a
// distance, and the images of the unit axes in the picture plane.
#include "core/camera.h"

#include <cmath>

#include "core/checked.h"

namespace quorvane {

namespace {

// Dot(d1, d2) / |d1| / |d2|, without the test for short vectors.
double RawCosine(const TPoint3D& d1, const TPoint3D& d2) {
  const double dot = Dot(d1, d2);
  const double l1 = VecLength(d1);
  const double l2 = VecLength(d2);
  return FDiv(FDiv(dot, l1), l2);
}

// The raw cosine between b1 - a1 and b2 - a2.
double CornerCosine(const TPoint3D& a1, const TPoint3D& b1, const TPoint3D& a2,
                    const TPoint3D& b2) {
  const TPoint3D d1 = VecFromTo(a1, b1);
  const TPoint3D d2 = VecFromTo(a2, b2);
  return RawCosine(d1, d2);
}

}  // namespace

TPoint3D TCamera::SetCamera(double alfa, double beta, double distance) {
  ProjKind = 2;
  const double a = Radians(alfa);
  const double b = Radians(beta);
  const TPoint3D eye{FMul(FMul(std::cos(a), distance), std::cos(b)),
                     FMul(FMul(std::sin(a), distance), std::cos(b)), FMul(std::sin(b), distance)};

  // The axis images are worked out for an angle reduced into 0..90; larger
  // angles turn the result afterwards.
  double reduced = alfa;
  if (reduced > 90.0) reduced = FSub(reduced, 90.0);
  if (reduced > 90.0) reduced = FSub(reduced, 90.0);
  const double ru = Radians(reduced);
  const double rb = Radians(beta);
  const TPoint3D v{FMul(std::cos(ru), std::cos(rb)), FMul(std::sin(ru), std::cos(rb)),
                   std::sin(rb)};
  ViewNormal = v;

  // Where the axes pierce the plane v . X = 1.
  const TPoint3D px{FDiv(1.0, v.x), 0.0, 0.0};
  const TPoint3D py{0.0, FDiv(1.0, v.y), 0.0};
  const TPoint3D pz{0.0, 0.0, FDiv(1.0, v.z)};
  const TPoint3D o{};

  // c1, c2: cosines of the angles between the images of the x and y axes and
  // that of the z axis; c3, c4: lengths of the images of the unit x and y.
  const double c1 = CornerCosine(v, px, v, pz);
  const double c2 = CornerCosine(v, py, v, pz);
  const double c3 = CornerCosine(px, o, px, v);
  const double c4 = CornerCosine(py, o, py, v);

  AxisX = TPlanePoint{FMul(-c3, FSqrt(FSub(1.0, FMul(c1, c1)))), FMul(c3, c1)};
  AxisY = TPlanePoint{FMul(c4, FSqrt(FSub(1.0, FMul(c2, c2)))), FMul(c4, c2)};
  AxisZ = TPlanePoint{0.0, std::cos(rb)};

  if (!(alfa > 90.0)) return eye;
  ViewNormal =
      TPoint3D{FMul(std::cos(a), std::cos(b)), FMul(std::sin(a), std::cos(b)), std::sin(b)};
  if (alfa >= 270.0) {
    AxisX.u = -AxisX.u;
    AxisY.v = -AxisY.v;
    return eye;
  }
  // One turn by a right angle: the new x image is the old y image negated,
  // the new y image the old x image. 90 < alfa <= 180 takes one turn (180
  // reduces to 90, so one turn gives its true axes), 180 < alfa < 270 two.
  const int turns = alfa > 180.0 ? 2 : 1;
  for (int k = 0; k < turns; ++k) {
    const TPlanePoint old_x = AxisX;
    AxisX = TPlanePoint{-AxisY.u, -AxisY.v};
    AxisY = old_x;
  }
  return eye;
}

}  // namespace quorvane
