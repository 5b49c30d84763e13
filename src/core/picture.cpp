/*
 * Keeps a picture's byte block as long as its width and height need through copies, moves and
 * resizes.
 */
#include "core/picture.h"

#include <cstring>
#include <utility>

namespace quorvane {

TPicture::TPicture(const TPicture& other)
    : width_(other.width_), height_(other.height_), bytes_(other.ByteCount()) {
  if (ByteCount() > 0) std::memcpy(bytes_.Data(), other.bytes_.Data(), ByteCount());
}

TPicture& TPicture::operator=(const TPicture& other) {
  if (this == &other) return *this;
  // Equal byte counts reuse the block, even for another shape: 4 x 2 and 2 x 4 both take 24 bytes.
  if (ByteCount() != other.ByteCount()) bytes_ = TPageBlock(other.ByteCount());
  width_ = other.width_;
  height_ = other.height_;
  if (ByteCount() > 0) std::memcpy(bytes_.Data(), other.bytes_.Data(), ByteCount());
  return *this;
}

TPicture::TPicture(TPicture&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      bytes_(std::move(other.bytes_)) {}

TPicture& TPicture::operator=(TPicture&& other) noexcept {
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  bytes_ = std::move(other.bytes_);
  return *this;
}

void TPicture::SetSize(int32_t width, int32_t height) {
  // Drops the old block first, so both need not fit in memory at once.
  bytes_ = TPageBlock();
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  bytes_ = TPageBlock(ByteCount());
}

bool operator==(const TPicture& a, const TPicture& b) {
  // The sizes are compared first, so memcmp reads the same length from both blocks.
  return a.width_ == b.width_ && a.height_ == b.height_ &&
         (a.ByteCount() == 0 || std::memcmp(a.bytes_.Data(), b.bytes_.Data(), a.ByteCount()) == 0);
}

}  // namespace quorvane
