#include "io/icon.h"

#include <algorithm>

namespace quorvane {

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
  const int64_t sw = from_width, sh = from_height;
  // Source column k covers [k, k + 1) and target column t covers
  // [t * sw / width, (t + 1) * sw / width): weigh by the overlap, in units
  // of 1 / width so every weight is a whole number; rows likewise.
  for (int32_t ty = 0; ty < height; ++ty) {
    for (int32_t tx = 0; tx < width; ++tx) {
      int64_t sum[3] = {0, 0, 0}, total = 0;
      for (int64_t sy = ty * sh / height; sy < sh && sy * height < (ty + 1) * sh; ++sy) {
        const int64_t wy =
            std::min((sy + 1) * height, (ty + 1) * sh) - std::max(sy * height, int64_t{ty} * sh);
        const uint8_t* row = picture.ScanLine(static_cast<int32_t>(sy));
        for (int64_t sx = tx * sw / width; sx < sw && sx * width < (tx + 1) * sw; ++sx) {
          const int64_t wx =
              std::min((sx + 1) * width, (tx + 1) * sw) - std::max(sx * width, int64_t{tx} * sw);
          for (int c = 0; c < 3; ++c) sum[c] += row[3 * sx + c] * wx * wy;
          total += wx * wy;
        }
      }
      uint8_t* o = out.ScanLine(ty) + 3 * static_cast<std::size_t>(tx);
      for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>((sum[c] + total / 2) / total);
    }
  }
  return out;
}

}  // namespace quorvane
