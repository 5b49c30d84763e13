#include "picture.h"

namespace quorvane {

void TPicture::SetSize(int32_t width, int32_t height) {
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  bytes_.assign(Stride() * static_cast<std::size_t>(height_), 0);
}

}  // namespace quorvane
