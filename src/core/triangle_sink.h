// The painter's triangles as data: an optional sink that the painting hands
// every triangle to, in painting order, with its corners before they are
// rounded to pixels. The vector and scaled pictures are drawn from it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/geometry.h"
#include "core/picture.h"

namespace quorvane {

// One triangle as the painter filled it.
struct TPaintedTriangle {
  std::array<TPicturePoint, 3> Corners;
  // With smooth shading, the colour blended across it from CornerColours,
  // and Colour their mean, what a picture of flat triangles shows of it.
  TRgb Colour;
  std::array<TRgb, 3> CornerColours{};
  bool Smooth = false;
  // The raster filled it: its pixel box lay inside the picture.
  bool Filled = false;
};

// Receives what a drawing does to the picture, in order.
class ITriangleSink {
 public:
  virtual ~ITriangleSink() = default;
  // The picture was cleared to the colour.
  virtual void Cleared(TRgb colour) = 0;
  // A painting of the sorted store begins: the given number of triangles
  // follow unless a fault ends it, painted over what earlier paintings left.
  virtual void BeginPainting(int64_t triangles) = 0;
  // One triangle, after the raster has filled or rejected it.
  virtual void Painted(const TPaintedTriangle& triangle) = 0;
};

// The picture as triangles over a background: what the last frame shows.
struct TTrianglePicture {
  int32_t Width = 0, Height = 0;
  TRgb Background;
  // In painting order; those not Filled are left out of every export.
  std::vector<TPaintedTriangle> Triangles;
};

// Keeps what is needed to draw the picture as it stands: the colour of the
// last clear, the last painting, and the painting before it while the last
// one is incomplete (a fault ended it). A painting paints every facet made
// so far, so a complete one covers all the paintings before it.
class TTriangleRecorder : public ITriangleSink {
 public:
  // The colour the picture holds before its first clear.
  explicit TTriangleRecorder(TRgb unpainted) : background_(unpainted) {}
  void Cleared(TRgb colour) override;
  void BeginPainting(int64_t triangles) override;
  void Painted(const TPaintedTriangle& triangle) override { last_.push_back(triangle); }
  // The picture of width x height pixels as painted until now.
  TTrianglePicture Picture(int32_t width, int32_t height) const;

 private:
  TRgb background_;
  std::vector<TPaintedTriangle> before_, last_;
  int64_t expected_ = 0;
};

}  // namespace quorvane
