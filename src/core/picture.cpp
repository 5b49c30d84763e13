#include "picture.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace quorvane {

namespace {

uint8_t* Allocate(std::size_t count, bool zeroed) {
  if (count == 0) return nullptr;
  void* p = zeroed ? std::calloc(count, 1) : std::malloc(count);
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<uint8_t*>(p);
}

}  // namespace

void TPicture::Free::operator()(uint8_t* p) const { std::free(p); }

TPicture::TPicture(const TPicture& other)
    : width_(other.width_), height_(other.height_), bytes_(Allocate(other.ByteCount(), false)) {
  if (ByteCount() > 0) std::memcpy(bytes_.get(), other.bytes_.get(), ByteCount());
}

TPicture& TPicture::operator=(const TPicture& other) {
  if (this == &other) return *this;
  if (ByteCount() != other.ByteCount()) bytes_.reset(Allocate(other.ByteCount(), false));
  width_ = other.width_;
  height_ = other.height_;
  if (ByteCount() > 0) std::memcpy(bytes_.get(), other.bytes_.get(), ByteCount());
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
  bytes_.reset();
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  bytes_.reset(Allocate(ByteCount(), true));
}

bool operator==(const TPicture& a, const TPicture& b) {
  return a.width_ == b.width_ && a.height_ == b.height_ &&
         (a.ByteCount() == 0 || std::memcmp(a.bytes_.get(), b.bytes_.get(), a.ByteCount()) == 0);
}

}  // namespace quorvane
