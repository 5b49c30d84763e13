#include "io/icon.h"

#include <algorithm>

namespace quorvane {

TPicture IconFromPicture(const TPicture& picture, int32_t size) {
  TPicture icon;
  const int64_t side = std::min(picture.Width(), picture.Height());
  if (size < 1 || side < 1) return icon;
  icon.SetSize(size, size);
  // Source pixel k covers [k, k + 1) and target pixel t covers
  // [t * side / size, (t + 1) * side / size): weigh by the overlap, in units
  // of 1 / size so every weight is a whole number.
  for (int32_t ty = 0; ty < size; ++ty) {
    for (int32_t tx = 0; tx < size; ++tx) {
      int64_t sum[3] = {0, 0, 0}, total = 0;
      for (int64_t sy = ty * side / size; sy < side && sy * size < (ty + 1) * side; ++sy) {
        const int64_t wy =
            std::min((sy + 1) * size, (ty + 1) * side) - std::max(sy * size, int64_t{ty} * side);
        const uint8_t* row = picture.ScanLine(static_cast<int32_t>(sy));
        for (int64_t sx = tx * side / size; sx < side && sx * size < (tx + 1) * side; ++sx) {
          const int64_t wx =
              std::min((sx + 1) * size, (tx + 1) * side) - std::max(sx * size, int64_t{tx} * side);
          for (int c = 0; c < 3; ++c) sum[c] += row[3 * sx + c] * wx * wy;
          total += wx * wy;
        }
      }
      uint8_t* out = icon.ScanLine(ty) + 3 * static_cast<std::size_t>(tx);
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>((sum[c] + total / 2) / total);
    }
  }
  return icon;
}

}  // namespace quorvane
