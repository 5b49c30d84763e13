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

TEST(Icon, TransparentWhereTheBackgroundIs) {
  // The left half is the background, the right half a colour; below the
  // square, which the icon leaves out, another.
  const TRgb colour{200, 100, 50};
  const TPicture p = Filled(4, 6, [&](int32_t x, int32_t y) {
    return y >= 4 ? TRgb{0, 0, 0} : x < 2 ? Background : colour;
  });
  const TRgbaIcon same = TransparentIcon(p, 4, Background);
  ASSERT_EQ(same.Size, 4);
  ASSERT_EQ(same.Rgba.size(), 4u * 4 * 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      const uint8_t* px = same.Rgba.data() + 4 * (4 * y + x);
      EXPECT_EQ(px[3], x < 2 ? 0 : 255) << x << "," << y;
      if (x >= 2) {
        EXPECT_EQ((TRgb{px[0], px[1], px[2]}), colour);
      }
    }
  // Halved, each pixel is half covered: half opaque, in the colour alone,
  // not mixed with the background.
  const TRgbaIcon one = TransparentIcon(p, 1, Background);
  ASSERT_EQ(one.Rgba.size(), 4u);
  EXPECT_EQ((TRgb{one.Rgba[0], one.Rgba[1], one.Rgba[2]}), colour);
  EXPECT_EQ(one.Rgba[3], 128);
  EXPECT_TRUE(TransparentIcon(p, 0, Background).Rgba.empty());
}

}  // namespace
}  // namespace quorvane
