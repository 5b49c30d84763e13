// The portable conversions: where the C++ library has floating-point
// from_chars and to_chars, the fallbacks that the WebAssembly build uses
// instead (fast_float, printf) must read and print every Double the same.
#include "core/portable.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace quorvane {
namespace {

// The results are compared as integers because -0.0 == 0.0 holds for Doubles. 1.0 has the biased
// exponent 1023, hence 0x3FF, and -0.0 has the sign bit alone.
TEST(BitCast, IsTheObjectRepresentation) {
  EXPECT_EQ(BitCast<uint64_t>(1.0), 0x3FF0000000000000ULL);
  EXPECT_EQ(BitCast<uint64_t>(-0.0), 0x8000000000000000ULL);
  EXPECT_EQ(BitCast<double>(uint64_t{1}), std::numeric_limits<double>::denorm_min());
}

#if QUORVANE_STD_FLOAT_CHARCONV && QUORVANE_HAS_FAST_FLOAT

// Doubles where conversions go wrong: the ends of the range, subnormals,
// powers of two (whose lower neighbour is nearer), halfway cases, and a
// spread of random bit patterns.
std::vector<double> Awkward() {
  std::vector<double> v = {0.0,
                           -0.0,
                           1.0,
                           0.1,
                           0.125,
                           2.5,
                           -2.5,
                           100000.0,
                           1e21,
                           1e22,
                           1e23,
                           123456789012345680000.0,
                           5e-324,
                           2.2250738585072009e-308,
                           2.2250738585072014e-308,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::lowest(),
                           9007199254740993.0,
                           0.30000000000000004,
                           1.0000000000000002,
                           0.9999999999999999};
  // Every power of two a Double holds, from the smallest subnormal 2^-1074 to 2^1023: 2098 values.
  for (int e = -1074; e <= 1023; ++e) v.push_back(std::ldexp(1.0, e));
  std::mt19937_64 bits(24);
  for (int i = 0; i < 20000; ++i) {
    const double d = BitCast<double>(bits());
    // An exponent field of all ones means an infinity or a NaN, which is left out, so at most
    // 20000 values join here.
    if (std::isfinite(d)) v.push_back(d);
  }
  std::mt19937_64 near(7);
  std::uniform_real_distribution<double> field(-1000.0, 1000.0);
  // Numbers of at most two decimals between -1000 and 1000: 12.3456 becomes 1234.56, then 1235,
  // then 12.35.
  for (int i = 0; i < 5000; ++i) v.push_back(std::round(field(near) * 100.0) / 100.0);
  return v;
}

TEST(PortableFallback, PrintsTheShortestTextAsToChars) {
  for (const double x : Awkward()) EXPECT_EQ(fallback::ShortestDigits(x), ShortestDigits(x)) << x;
}

TEST(PortableFallback, PrintsExactDigitsAsToChars) {
  // printf writes the decimal point of the current locale and to_chars a plain point, so under
  // another locale the texts could differ though the digits agree. A null second argument only
  // asks for the locale.
  ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  for (const double x : Awkward()) {
    // Each finite Double is a whole multiple of 2^-1074, so 1074 decimals write it out exactly.
    // With two decimals, below, the rounding itself is compared, as for the tie 0.125.
    EXPECT_EQ(fallback::FixedDigits(std::fabs(x), 1074), FixedDigits(std::fabs(x), 1074)) << x;
    EXPECT_EQ(fallback::FixedDigits(x, 2), FixedDigits(x, 2)) << x;
  }
}

TEST(PortableFallback, ReadsAsFromChars) {
  // Half the smallest subnormal is about 2.47032822920623272e-324, so the texts ending in 327e-324
  // and 328e-324 lie on either side of the step from 0. 1.7976931348623159e308 lies just past the
  // point where rounding leaves the range.
  std::vector<std::string> texts = {"0",
                                    "1",
                                    "6.28",
                                    ".5",
                                    "3.",
                                    "1e5",
                                    "1E-5",
                                    "2e308",
                                    "1e309",
                                    "1e-400",
                                    "2e-324",
                                    "3e-324",
                                    "4e-324",
                                    "0e99999",
                                    "1e",
                                    "1e+",
                                    "abc",
                                    "",
                                    ".",
                                    "00012.50",
                                    "1.7976931348623157e308",
                                    "1.7976931348623159e308",
                                    "2.4703282292062327e-324",
                                    "2.4703282292062328e-324",
                                    std::string(400, '9'),
                                    "0." + std::string(400, '0') + "1"};
  for (const double x : Awkward()) {
    texts.push_back(ShortestDigits(std::fabs(x)));
    texts.push_back(FixedDigits(std::fabs(x), 30));
  }
  for (const std::string& t : texts) {
    double a = -1.0, b = -1.0;
    const TReadResult ra = fallback::ReadDouble(t, a);
    const TReadResult rb = ReadDouble(t, b);
    // The result code must agree for malformed and out-of-range texts too. A value is compared
    // only after Ok, and by its bits, so that a zero of the wrong sign would show.
    ASSERT_EQ(ra, rb) << '"' << t << '"';
    if (ra == TReadResult::Ok) {
      EXPECT_EQ(BitCast<uint64_t>(a), BitCast<uint64_t>(b)) << t;
    }
  }
}

#endif

}  // namespace
}  // namespace quorvane
