#include "core/depth_buffer.h"

namespace quorvane {

void TDepthBuffer::Reset(int32_t width, int32_t height) {
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  const std::size_t n = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  near_.assign(n, 0.0f);
  slope_.assign(n, 0.0f);
  front_.assign(n, 0);
  if (n == 0) {
    near_.shrink_to_fit();
    slope_.shrink_to_fit();
    front_.shrink_to_fit();
  }
}

}  // namespace quorvane
