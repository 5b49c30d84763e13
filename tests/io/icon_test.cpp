// The icon: the top-left square of the picture, box-filtered down.
#include "io/icon.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TPicture Filled(int32_t w, int32_t h, auto colour_of) {
  TPicture p;
  p.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const TRgb c = colour_of(x, y);
      uint8_t* px = p.ScanLine(y) + 3 * x;
      px[0] = c.blue;
      px[1] = c.green;
      px[2] = c.red;
    }
  return p;
}

TEST(Icon, BoxFilterOfTheTopLeftSquare) {
  // Below the square the picture is black; it must not leak into the icon.
  const TPicture p = Filled(500, 600, [](int32_t, int32_t y) {
    return y < 500 ? TRgb{255, 255, 230} : TRgb{0, 0, 0};
  });
  const TPicture icon = IconFromPicture(p, 256);
  ASSERT_EQ(icon.Width(), 256);
  ASSERT_EQ(icon.Height(), 256);
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x) ASSERT_EQ(icon.Pixel(x, y), (TRgb{255, 255, 230}));

  // Halving a checkerboard of 0 and 200 gives its mean in every pixel.
  const TPicture board = Filled(4, 4, [](int32_t x, int32_t y) {
    const uint8_t v = (x + y) % 2 ? 200 : 0;
    return TRgb{v, v, v};
  });
  const TPicture half = IconFromPicture(board, 2);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 2; ++x) EXPECT_EQ(half.Pixel(x, y), (TRgb{100, 100, 100}));
  // Scaling up repeats pixels.
  const TPicture up = IconFromPicture(board, 8);
  EXPECT_EQ(up.Pixel(2, 0), board.Pixel(1, 0));
  EXPECT_EQ(up.Pixel(7, 7), board.Pixel(3, 3));
}

}  // namespace
}  // namespace quorvane
