// Vector operations, the camera, the central projection and the pixels of
// projected points.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <set>
#include <string>

#include "core/draw3d.h"
#include "core/test_support.h"

namespace quorvane {
namespace {

constexpr double kTol = 5e-7;

void ExpectNear(const TPoint3D& p, double x, double y, double z, double tol = kTol) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
  EXPECT_NEAR(p.z, z, tol);
}

void ExpectNear(const TPlanePoint& p, double u, double v, double tol = kTol) {
  EXPECT_NEAR(p.u, u, tol);
  EXPECT_NEAR(p.v, v, tol);
}

// The default camera on the 500 x 600 picture with the window -10..10, -12..12.
TDraw3D DefaultCamera() {
  TDraw3D v;
  v.SetPictureSize(500, 600);
  v.SetWindow(-10, 10, -12, 12);
  v.Eye = v.SetCamera(30, 25, 40);
  return v;
}

TEST(Vectors, SmallOperations) {
  TPoint3D v = AnglesToVector(60, 30);
  ExpectNear(v, 0.4330127, 0.75, 0.5);
  v = AnglesToVector(0, 0);
  EXPECT_EQ(v.x, 1);
  EXPECT_EQ(v.y, 0);
  EXPECT_EQ(v.z, 0);
  v = VecFromTo({1, 2, 3}, {4, 6, 8});
  ExpectNear(v, 3, 4, 5, 0);
  v = Cross({1, 0, 0}, {0, 1, 0});
  ExpectNear(v, 0, 0, 1, 0);
  v = Cross({0, 1, 0}, {1, 0, 0});
  ExpectNear(v, 0, 0, -1, 0);
  EXPECT_EQ(Dot({1, 2, 3}, {4, 5, 6}), 32);
  EXPECT_EQ(VecLength({3, 4, 12}), 13);
}

TEST(Vectors, CosAngleOfShortVectorsIsZero) {
  EXPECT_EQ(CosAngle({0, 0, 0}, {1, 0, 0}), 0);
  EXPECT_EQ(CosAngle({1, 0, 0}, {1e-26, 0, 0}), 0);
  EXPECT_EQ(CosAngle({1e-26, 0, 0}, {1, 0, 0}), 0);
  EXPECT_EQ(CosAngle({1, 0, 0}, {2, 0, 0}), 1);
  EXPECT_EQ(CosAngle({1, 0, 0}, {-3, 0, 0}), -1);
  EXPECT_NEAR(CosAngle({1, 0, 0}, {1, 1, 0}), std::sqrt(0.5), 1e-15);
}

TEST(Camera, DefaultViewFields) {
  const TDraw3D v = DefaultCamera();
  EXPECT_EQ(v.ProjKind, 2);
  ExpectNear(v.Eye, 31.3954, 18.1262, 16.9047, 5e-5);
  ExpectNear(v.ViewNormal, 0.784886, 0.453154, 0.422618);
  ExpectNear(v.AxisX, -0.5, -0.365998);
  ExpectNear(v.AxisY, 0.866025, -0.211309);
  ExpectNear(v.AxisZ, 0, 0.906308);
}

TEST(Camera, ProjectedPointsLandOnTheirPixels) {
  TDraw3D v = DefaultCamera();
  TPoint3D q = v.CentralToPlane({0, 0, 0});
  ExpectNear(q, 0, 0, 0, 1e-12);
  q = v.CentralToPlane({0, 0, 10});
  ExpectNear(q, -3.7089, -2.1414, 9.1843, 5e-5);
  TPlanePoint uv = v.Project(q);
  ExpectNear(uv, 0, 10.133755, 5e-6);
  EXPECT_EQ(v.PixelX(uv.u), 250);
  EXPECT_EQ(v.PixelY(uv.v), 47);

  const struct {
    TPoint3D p;
    int x, y;
  } cases[] = {{{10, 0, 0}, 94, 414}, {{0, 10, 0}, 494, 360}, {{5, 5, 5}, 308, 248}};
  for (const auto& c : cases) {
    q = v.CentralToPlane(c.p);
    uv = v.Project(q);
    EXPECT_EQ(v.PixelX(uv.u), c.x) << c.p.x << "," << c.p.y << "," << c.p.z;
    EXPECT_EQ(v.PixelY(uv.v), c.y) << c.p.x << "," << c.p.y << "," << c.p.z;
  }
}

TEST(Camera, AxisImagesForAnglesAboveNinety) {
  TDraw3D v;
  v.Eye = v.SetCamera(135, 25, 40);
  ExpectNear(v.AxisX, -0.707107, 0.298836);
  ExpectNear(v.AxisY, -0.707107, -0.298836);
  v.Eye = v.SetCamera(300, 25, 40);
  ExpectNear(v.AxisX, 0.866025, -0.211309);
  ExpectNear(v.AxisY, 0.5, 0.365998);
}

// For every horizontal angle a and vertical angle b inside the open ranges
// the axis images are AxisX = (-sin a, -sin b cos a), AxisY = (cos a,
// -sin b sin a), AxisZ = (0, cos b), and the normal points at the eye. 180
// takes one turn, which gives its true axes.
TEST(Camera, AxisImagesFollowTheClosedForm) {
  for (double a : {0.05, 10.0, 45.0, 89.95, 91.0, 135.0, 179.0, 180.0, 181.0, 225.0, 269.0, 270.0,
                   300.0, 359.0}) {
    for (double b : {0.05, 25.0, 60.0, 89.95}) {
      TDraw3D v;
      v.Eye = v.SetCamera(a, b, 40);
      const double ra = a * std::numbers::pi / 180, rb = b * std::numbers::pi / 180;
      // Where the angle reduces to exactly 90, sqrt(1 - c^2) of a cosine next
      // to 1 magnifies its rounding to about 1e-8.
      const bool reduces_to_90 = a == 180.0 || a == 270.0;
      const double tol = reduces_to_90 ? 1e-7 : 1e-9;
      SCOPED_TRACE(testing::Message() << "a=" << a << " b=" << b);
      ExpectNear(v.AxisX, -std::sin(ra), -std::sin(rb) * std::cos(ra), tol);
      ExpectNear(v.AxisY, std::cos(ra), -std::sin(rb) * std::sin(ra), tol);
      ExpectNear(v.AxisZ, 0, std::cos(rb), tol);
      ExpectNear(v.ViewNormal, std::cos(ra) * std::cos(rb), std::sin(ra) * std::cos(rb),
                 std::sin(rb), tol);
      ExpectNear(v.Eye, 40 * std::cos(ra) * std::cos(rb), 40 * std::sin(ra) * std::cos(rb),
                 40 * std::sin(rb), 1e-9);
    }
  }
}

TEST(Camera, FaultsOfTheCameraAndTheProjection) {
  TDraw3D v;
  EXPECT_EQ(test::FaultOf([&] { v.Eye = v.SetCamera(30, 0, 40); }), test::kDivZero)
      << "a vertical angle of 0 gives a zero z component";
  EXPECT_EQ(test::FaultOf([&] { v.Eye = v.SetCamera(0, 25, 40); }), test::kDivZero)
      << "a reduced angle of 0 gives a zero y component";
  TDraw3D c = DefaultCamera();
  // The eye itself lies in the plane through the eye parallel to the
  // picture plane.
  EXPECT_EQ(test::FaultOf([&] { c.CentralToPlane(c.Eye); }), test::kDivZero);
  EXPECT_EQ(test::FaultOf([&] {
              TDraw3D z;
              z.Eye = z.SetCamera(30, 25, 0);  // the eye at the origin
              z.CentralToPlane({0, 0, 0});
            }),
            test::kInvalid)
      << "0 / 0";
}

// The projection runs its steps plain and checks the results; it must give
// the values and the fault of the steps checked one by one. Cameras, eyes
// and points from tiny to near the Double range, with zeros, so that
// products overflow, sums of infinities meet, and divisors vanish.
TEST(Camera, ThePlainStepsAndTheirTestAsTheCheckedSteps) {
  std::mt19937_64 rng(11);
  const auto any = [&] {
    switch (rng() % 8) {
      case 0:
        return 0.0;
      case 1:
        return static_cast<double>(static_cast<int>(rng() % 5) - 2);
      default:
        return std::ldexp(static_cast<double>(rng() % 2001) - 1000.0,
                          static_cast<int>(rng() % 2040) - 1030);
    }
  };
  const auto point = [&] { return TPoint3D{any(), any(), any()}; };
  const auto same = [](double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
  };
  std::set<std::string> outcomes;  // the faults met, "" for none
  for (int i = 0; i < 60000; ++i) {
    TCamera c;
    c.Eye = point();
    c.ViewNormal = point();
    c.AxisX = {any(), any()};
    c.AxisY = {any(), any()};
    c.AxisZ = {any(), any()};
    const TPoint3D p = point();
    double divisor = 0.0;
    TPoint3D want{}, got{};
    const std::string want_fault =
        test::FaultOf([&] { want = camera_steps::CentralToPlane<TCheckedSteps>(c, p, divisor); });
    ASSERT_EQ(test::FaultOf([&] { got = c.CentralToPlane(p); }), want_fault) << i;
    ASSERT_TRUE(same(got.x, want.x) && same(got.y, want.y) && same(got.z, want.z)) << i;
    TPlanePoint want_uv{}, got_uv{};
    const std::string want_uv_fault =
        test::FaultOf([&] { want_uv = camera_steps::Project<TCheckedSteps>(c, p); });
    ASSERT_EQ(test::FaultOf([&] { got_uv = c.Project(p); }), want_uv_fault) << i;
    ASSERT_TRUE(same(got_uv.u, want_uv.u) && same(got_uv.v, want_uv.v)) << i;
    outcomes.insert(want_fault);
    outcomes.insert(want_uv_fault);
  }
  EXPECT_EQ(outcomes, (std::set<std::string>{"", test::kOverflow, test::kDivZero, test::kInvalid}))
      << "the inputs reach every fault";
}

}  // namespace
}  // namespace quorvane
