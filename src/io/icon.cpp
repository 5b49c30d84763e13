#include "io/icon.h"

#include <algorithm>

namespace quorvane {

namespace {

// The box filter from the top-left from_width x from_height part of picture
// to width x height (all at least 1, the part within the picture): for every
// target pixel, add(pixel, weight) for each source pixel it covers, then
// put(tx, ty, total) with the weights' total. Source column k covers
// [k, k + 1) and target column t covers [t * sw / width, (t + 1) * sw /
// width): weighed by the overlap, in units of 1 / width so every weight is a
// whole number; rows likewise.
template <class Add, class Put>
void BoxFilter(const TPicture& picture, int32_t from_width, int32_t from_height, int32_t width,
               int32_t height, Add add, Put put) {
  const int64_t sw = from_width, sh = from_height;
  for (int32_t ty = 0; ty < height; ++ty) {
    for (int32_t tx = 0; tx < width; ++tx) {
      int64_t total = 0;
      for (int64_t sy = ty * sh / height; sy < sh && sy * height < (ty + 1) * sh; ++sy) {
        const int64_t wy =
            std::min((sy + 1) * height, (ty + 1) * sh) - std::max(sy * height, int64_t{ty} * sh);
        const uint8_t* row = picture.ScanLine(static_cast<int32_t>(sy));
        for (int64_t sx = tx * sw / width; sx < sw && sx * width < (tx + 1) * sw; ++sx) {
          const int64_t wx =
              std::min((sx + 1) * width, (tx + 1) * sw) - std::max(sx * width, int64_t{tx} * sw);
          add(row + 3 * sx, wx * wy);
          total += wx * wy;
        }
      }
      put(tx, ty, total);
    }
  }
}

}  // namespace

TPicture IconFromPicture(const TPicture& picture, int32_t size) {
  const int32_t side = std::min(picture.Width(), picture.Height());
  if (size < 1 || side < 1) return TPicture();
  return ScaledDown(picture, side, side, size, size);
}

TPicture ScaledDown(const TPicture& picture, int32_t from_width, int32_t from_height, int32_t width,
                    int32_t height) {
  TPicture out;
  if (width < 1 || height < 1 || from_width < 1 || from_height < 1 ||
      from_width > picture.Width() || from_height > picture.Height())
    return out;
  out.SetSize(width, height);
  int64_t sum[3] = {0, 0, 0};
  BoxFilter(
      picture, from_width, from_height, width, height,
      [&](const uint8_t* p, int64_t weight) {
        for (int c = 0; c < 3; ++c) sum[c] += p[c] * weight;
      },
      [&](int32_t tx, int32_t ty, int64_t total) {
        uint8_t* o = out.ScanLine(ty) + 3 * static_cast<std::size_t>(tx);
        for (int c = 0; c < 3; ++c) {
          o[c] = static_cast<uint8_t>((sum[c] + total / 2) / total);
          sum[c] = 0;
        }
      });
  return out;
}

TRgbaIcon TransparentIcon(const TPicture& picture, int32_t size, TRgb background) {
  TRgbaIcon out;
  const int32_t side = std::min(picture.Width(), picture.Height());
  if (size < 1 || side < 1) return out;
  out.Size = size;
  out.Rgba.resize(4 * static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  const uint8_t key[3] = {background.blue, background.green, background.red};
  // The scan lines hold blue, green, red; the icon red, green, blue.
  int64_t sum[3] = {0, 0, 0}, covered = 0;
  BoxFilter(
      picture, side, side, size, size,
      [&](const uint8_t* p, int64_t weight) {
        if (p[0] == key[0] && p[1] == key[1] && p[2] == key[2]) return;
        for (int c = 0; c < 3; ++c) sum[c] += p[2 - c] * weight;
        covered += weight;
      },
      [&](int32_t tx, int32_t ty, int64_t total) {
        uint8_t* o = out.Rgba.data() + 4 * (static_cast<std::size_t>(ty) * size + tx);
        if (covered > 0)
          for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>((sum[c] + covered / 2) / covered);
        o[3] = static_cast<uint8_t>((255 * covered + total / 2) / total);
        sum[0] = sum[1] = sum[2] = covered = 0;
      });
  return out;
}

}  // namespace quorvane
