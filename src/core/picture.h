// The 24-bit picture: rows of pixel bytes, blue, green, red, reached through
// the scan line of a row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/page_block.h"

namespace quorvane {

// A colour as the system passes it: red, green, blue.
struct TRgb {
  uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};

inline constexpr TRgb Background{255, 255, 230};
inline constexpr TRgb MarkerColor{254, 254, 254};

class TPicture {
 public:
  TPicture() = default;
  TPicture(const TPicture& other);
  TPicture& operator=(const TPicture& other);
  TPicture(TPicture&& other) noexcept;
  TPicture& operator=(TPicture&& other) noexcept;
  ~TPicture() = default;

  // Resizes to width x height pixels (negative sizes count as 0). The bytes of
  // a resized picture are zero; they are not the background.
  void SetSize(int32_t width, int32_t height);
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Bytes from the start of one row to the start of the next.
  std::size_t Stride() const { return static_cast<std::size_t>(width_) * 3; }
  // The first byte of row y (0 <= y < Height()).
  uint8_t* ScanLine(int32_t y) { return bytes_.Data() + Stride() * static_cast<std::size_t>(y); }
  const uint8_t* ScanLine(int32_t y) const {
    return bytes_.Data() + Stride() * static_cast<std::size_t>(y);
  }
  // The colour of pixel (x, y), for tests and file writers.
  TRgb Pixel(int32_t x, int32_t y) const {
    const uint8_t* p = ScanLine(y) + 3 * static_cast<std::size_t>(x);
    return TRgb{p[2], p[1], p[0]};
  }
  // Every row, top to bottom, without padding.
  std::span<const uint8_t> Bytes() const { return {bytes_.Data(), ByteCount()}; }
  // The same size and the same bytes.
  friend bool operator==(const TPicture& a, const TPicture& b);

 private:
  std::size_t ByteCount() const { return Stride() * static_cast<std::size_t>(height_); }
  int32_t width_ = 0, height_ = 0;
  // Fresh zero pages that nobody writes before the first clear, so sizing the
  // picture costs no pass over it.
  TPageBlock bytes_;
};

}  // namespace quorvane
