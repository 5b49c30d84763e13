#include "core/depth_buffer.h"

namespace quorvane {

void TDepthBuffer::Reset(int32_t width, int32_t height) {
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  const std::size_t n = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  cells_.assign(n, TCell{});
  if (n == 0) cells_.shrink_to_fit();
}

}  // namespace quorvane
