/*
 * Sizes the depth cells to the picture, all zero, reusing a block with room enough.
 */
#include "core/depth_buffer.h"

#include <cstring>
#include <new>

namespace quorvane {

void TDepthBuffer::Reset(int32_t width, int32_t height) {
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  const std::size_t n = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  if (n == 0) {
    cells_ = TPageBlock();
    room_ = 0;
  } else if (n > room_) {
    cells_ = TPageBlock();
    // Zeroed before allocating: if that throws, the next non-empty Reset allocates again instead
    // of clearing absent cells.
    room_ = 0;
    cells_ = TPageBlock(n * sizeof(TCell));  // throws std::bad_alloc
    room_ = n;
  } else {
    std::memset(cells_.Data(), 0, n * sizeof(TCell));
  }
}

}  // namespace quorvane
