#include "core/triangle_sink.h"

namespace quorvane {

void TTriangleRecorder::Cleared(TRgb colour) {
  background_ = colour;
  before_.clear();
  last_.clear();
  expected_ = 0;
}

void TTriangleRecorder::BeginPainting(int64_t triangles) {
  // The last painting was complete (only a fault leaves one incomplete, and
  // a fault ends the drawing), so it alone stands for everything before it.
  before_.swap(last_);
  last_.clear();
  expected_ = triangles;
}

TTrianglePicture TTriangleRecorder::Picture(int32_t width, int32_t height) const {
  TTrianglePicture picture{width, height, background_, {}};
  const bool complete = static_cast<int64_t>(last_.size()) == expected_;
  if (!complete) picture.Triangles = before_;
  picture.Triangles.insert(picture.Triangles.end(), last_.begin(), last_.end());
  return picture;
}

}  // namespace quorvane
