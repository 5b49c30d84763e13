// The run-time conversions: number texts, the 40-bit rounding, the
// two-decimal text, rounding and truncation to 32-bit integers, checked
// arithmetic, Windows-1250.
#include <gtest/gtest.h>
#include <iconv.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "core/checked.h"
#include "core/number_text.h"
#include "core/test_support.h"
#include "core/text_encoding.h"

namespace quorvane {
namespace {

using test::FaultOf;

struct TextCase {
  const char* text;
  double expected;
  const char* why;
};

TEST(TextToReal, WellFormedAndMalformedTexts) {
  // The longest prefix that is a number counts, and a text without one gives 0; none of these is a
  // fault. 0.0 == -0.0 for Doubles, so the sign of a zero is not tested.
  const TextCase cases[] = {
      {"6.28", 6.28, "plain decimal"},
      {" 5", 5, "leading blank skipped"},
      {"+3", 3, "plus sign"},
      {"-10", -10, "minus sign"},
      {"3.", 3, "point with no digits after it"},
      {".5", 0.5, "point with no digits before it"},
      {"-.5", -0.5, "sign and leading point"},
      {"1E2", 100, "capital exponent"},
      {"1e+2", 100, "signed exponent"},
      {"25e-1", 2.5, "negative exponent"},
      {"1,5", 1, "comma is no separator: longest prefix"},
      {"6.28abc", 6.28, "trailing letters: longest prefix"},
      {"6.28 ", 6.28, "trailing blank ignored, digits not run together"},
      {"-10 ", -10, "trailing blank keeps the sign"},
      {"\t7\t", 7, "tabs are blanks"},
      {"1e", 1, "exponent without digits is not part of the number"},
      {"1e+", 1, "exponent sign without digits"},
      {"2 3", 2, "inner blank ends the number"},
      {"", 0, "empty"},
      {"   ", 0, "blanks only"},
      {"abc", 0, "letter first"},
      {"-", 0, "lone sign"},
      {"+", 0, "lone plus"},
      {".", 0, "lone point"},
      {"+-1", 0, "two signs"},
      {"inf", 0, "no special words"},
      {"nan", 0, "no special words"},
      {"0x10", 0, "no hexadecimal: the prefix 0"},
      {"1e-400", 0, "underflow gives 0"},
      {"0e99999999999999999999", 0, "zero with a huge exponent"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToReal(c.text), c.expected) << '"' << c.text << "\": " << c.why;
  }
  // Half the smallest subnormal is about 2.47e-324, so 4e-324 rounds up to that subnormal, where
  // 1e-400 above gave 0.
  EXPECT_GT(TextToReal("4e-324"), 0.0) << "the smallest subnormal is kept";
}

TEST(TextToReal, BeyondTheDoubleRangeIsAnOverflow) {
  // 999e306 has an exponent below 308 but is 9.99e308; the third text has an exponent that no
  // 32-bit integer holds.
  for (const char* text : {"1e309", "-2e308", "1e99999999999999999999", "999e306"}) {
    EXPECT_EQ(FaultOf([&] { TextToReal(text); }), test::kOverflow) << text;
  }
  EXPECT_EQ(TextToReal("1.7976931348623157e308"), std::numeric_limits<double>::max());
}

TEST(RoundTo40Bits, SixByteRealPrecisionAndRange) {
  EXPECT_EQ(RoundTo40Bits(6.28), 6.279999999998836);
  // 40 significant bits leave 39 of a Double's 52 fraction bits, so the low 13 are cleared. 6.28
  // is 0x40191EB851EB851F, whose low 13 bits, 0x51F, are less than the half 0x1000 and are
  // dropped.
  EXPECT_EQ(std::bit_cast<uint64_t>(RoundTo40Bits(6.28)), 0x40191EB851EB8000ULL);
  EXPECT_EQ(RoundTo40Bits(0.1), 0.10000000000002274);
  // These need far fewer than 40 bits and come back exactly.
  for (double whole : {-10.0, 7.0, 0.0, -12.0, 1e6}) EXPECT_EQ(RoundTo40Bits(whole), whole);
  // An exact half of the last kept place rounds away from zero.
  EXPECT_EQ(RoundTo40Bits(1.0 + 0x1p-40), 1.0 + 0x1p-39);
  EXPECT_EQ(RoundTo40Bits(-(1.0 + 0x1p-40)), -(1.0 + 0x1p-39));
  // From 1 to 2 the last kept place is 2^-39, so 2^-40 is its half; with one Double step less,
  // 2^-52, the value falls back to 1.
  EXPECT_EQ(RoundTo40Bits(1.0 + 0x1p-40 - 0x1p-52), 1.0);
  // A carry out of the significand moves into the exponent.
  EXPECT_EQ(RoundTo40Bits(2.0 - 0x1p-52), 2.0);
  // A value that rounds to less than 2^-128, about 2.94e-39, gives 0; 2^-128 itself is kept.
  EXPECT_EQ(RoundTo40Bits(1e-39), 0.0);
  EXPECT_EQ(RoundTo40Bits(-1e-39), 0.0);
  EXPECT_EQ(RoundTo40Bits(0x1p-128), 0x1p-128);
  const double big = RoundTo40Bits(1e38);
  // Rounding moves a value by at most half of the last kept place, which is no more than 2^-40 of
  // the value.
  EXPECT_NEAR(big, 1e38, 1e38 * 0x1p-40);
  EXPECT_EQ(FaultOf([] { RoundTo40Bits(2e38); }), test::kOverflow);
  // 2^127, about 1.70e38, is out of range, also when only rounding reaches it: 2^127 - 2^74,
  // tested below, is the Double next below it.
  EXPECT_EQ(FaultOf([] { RoundTo40Bits(0x1p127); }), test::kOverflow);
  // Just below 2^127, but rounding up to it.
  EXPECT_EQ(FaultOf([] { RoundTo40Bits(0x1p127 - 0x1p74); }), test::kOverflow);
}

TEST(FormatFixed2, TwoDecimalsHalfAwayFromZero) {
  // The exact binary value is rounded, not its short decimal text: 0.125 is a true half and goes
  // away from zero, while the Double for 1.005 lies below the half and goes down. A result of zero
  // has no minus sign, and 1e20 is more than a 64-bit integer could carry.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.125, "0.13"},  {8, "8.00"},        {-0.125, "-0.13"},  {-2.5, "-2.50"},
      {0.005, "0.01"},  // the Double lies just above 0.005
      {1.005, "1.00"},  // the Double lies just below 1.005
      {2.675, "2.67"},  {99.999, "100.00"}, {9.995, "9.99"},    {0.0, "0.00"},
      {-0.001, "0.00"}, {0.5, "0.50"},      {12.3456, "12.35"}, {1e20, "100000000000000000000.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFixed2(c.value), c.text) << c.value;
}

TEST(IntegerConversions, RoundHalfEvenAndTruncateWithRangeFaults) {
  EXPECT_EQ(RoundToInt32(2.5), 2);
  EXPECT_EQ(RoundToInt32(3.5), 4);
  EXPECT_EQ(RoundToInt32(-2.5), -2);
  EXPECT_EQ(RoundToInt32(-3.5), -4);
  EXPECT_EQ(RoundToInt32(2.4999999999999996), 2);
  // The range is tested on the rounded value: 2147483647.4 goes down into range, -2147483648.5
  // goes to the even -2147483648, and 2147483647.5 goes to the even 2147483648, which is out. The
  // minimum is written as a difference because 2147483648 does not fit a 32-bit int.
  EXPECT_EQ(RoundToInt32(2147483647.4), 2147483647);
  EXPECT_EQ(RoundToInt32(-2147483648.5), -2147483647 - 1);
  EXPECT_EQ(FaultOf([] { RoundToInt32(2147483647.5); }), test::kInvalid);
  EXPECT_EQ(FaultOf([] { RoundToInt32(std::nan("")); }), test::kInvalid);
  EXPECT_EQ(FaultOf([] { RoundToInt32(1e20); }), test::kInvalid);
  EXPECT_EQ(TruncToInt32(2.9), 2);
  EXPECT_EQ(TruncToInt32(-2.9), -2);
  EXPECT_EQ(TruncToInt32(2147483647.9), 2147483647);
  EXPECT_EQ(FaultOf([] { TruncToInt32(2147483648.0); }), test::kInvalid);
  EXPECT_EQ(FaultOf([] { TruncToInt32(-2147483649.0); }), test::kInvalid);
}

// The conversions against libm's nearbyint and trunc with the range test on
// the rounded value: the bounds and their neighbours, halves, signed zeros,
// and a spread of magnitudes and fractions.
TEST(IntegerConversions, SameAsRoundingInLibmThenTestingTheRange) {
  // 0.49999999999999994 is the largest Double below a half: adding 0.5 and cutting would give 1,
  // as the sum itself rounds to 1. From 2^52 = 4503599627370496 on, every Double is whole.
  std::vector<double> values = {0.0,
                                -0.0,
                                0.5,
                                -0.5,
                                1.5,
                                -1.5,
                                0.49999999999999994,
                                -0.49999999999999994,
                                2147483647.0,
                                2147483647.5,
                                2147483648.0,
                                -2147483648.0,
                                -2147483648.5,
                                -2147483649.0,
                                4503599627370496.0,
                                6755399441055744.0,
                                1e300,
                                -1e300,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::denorm_min(),
                                std::nan("")};
  // The Doubles next to each bound: first towards 0, then away from it, as 2 * bound lies further
  // out for either sign.
  for (const double bound : {2147483647.5, -2147483648.5, 2147483648.0, -2147483649.0}) {
    values.push_back(std::nextafter(bound, 0.0));
    values.push_back(std::nextafter(bound, 2 * bound));
  }
  // A linear congruential sequence with a fixed start, so each run tests the same values; the
  // product wraps modulo 2^64, as unsigned arithmetic does.
  uint64_t state = 0x9E3779B97F4A7C15ULL;
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const double unit = static_cast<double>(state >> 11) * 0x1p-53;  // [0, 1)
    // From 2^-4 to 2^35, so that some values can lie beyond 32 bits; the value pushed below lies
    // between minus and plus this magnitude.
    const double magnitude = std::ldexp(1.0, static_cast<int>(state % 40) - 4);
    values.push_back((unit - 0.5) * 2 * magnitude);
    values.push_back(std::floor(values.back()) + 0.5);  // a half
  }
  // A NaN fails both comparisons and so counts as out of range, like the infinities.
  const auto in_range = [](double r) { return r >= -2147483648.0 && r <= 2147483647.0; };
  for (const double x : values) {
    // nearbyint follows the rounding mode, by default to nearest with halves to even.
    const double rounded = std::nearbyint(x);
    if (in_range(rounded))
      EXPECT_EQ(RoundToInt32(x), static_cast<int32_t>(rounded)) << x;
    else
      EXPECT_EQ(FaultOf([x] { RoundToInt32(x); }), test::kInvalid) << x;
    const double truncated = std::trunc(x);
    if (in_range(truncated))
      EXPECT_EQ(TruncToInt32(x), static_cast<int32_t>(truncated)) << x;
    else
      EXPECT_EQ(FaultOf([x] { TruncToInt32(x); }), test::kInvalid) << x;
  }
}

TEST(CheckedArithmetic, FaultsLikeAnUnmaskedFpu) {
  EXPECT_EQ(FaultOf([] { FDiv(1.0, 0.0); }), test::kDivZero);
  EXPECT_EQ(FaultOf([] { FDiv(-1.0, -0.0); }), test::kDivZero);
  // Zero by zero is an invalid operation, not a division by zero.
  EXPECT_EQ(FaultOf([] { FDiv(0.0, 0.0); }), test::kInvalid);
  EXPECT_EQ(FaultOf([] { FMul(1e308, 10.0); }), test::kOverflow);
  EXPECT_EQ(FaultOf([] { FAdd(1.7e308, 1.7e308); }), test::kOverflow);
  EXPECT_EQ(FaultOf([] { FExp(1000.0); }), test::kOverflow);
  EXPECT_EQ(FaultOf([] { FSqrt(-1.0); }), test::kInvalid);
  EXPECT_EQ(FMul(1e-300, 1e-300), 0.0) << "underflow is silent";
  EXPECT_EQ(FaultOf([] { NumeralValue(std::string(400, '9')); }), test::kOverflow);
}

TEST(Numerals, DigitsAndOnePoint) {
  EXPECT_EQ(NumeralValue("0.8"), 0.8);
  EXPECT_EQ(NumeralValue(".5"), 0.5);
  EXPECT_EQ(NumeralValue("5."), 5.0);
  EXPECT_EQ(NumeralValue("."), 0.0);
  EXPECT_EQ(NumeralValue("007"), 7.0);
  EXPECT_EQ(NumeralValue("." + std::string(400, '0') + "1"), 0.0) << "underflow is silent";
}

TEST(Windows1250, ConversionAtTheEdges) {
  EXPECT_EQ(Utf8ToWindows1250("sin(r)"), "sin(r)");
  EXPECT_EQ(Utf8ToWindows1250("\xC4\x8C"), "\xC8") << "Č is the byte 200";
  EXPECT_EQ(Utf8ToWindows1250("\xE2\x82\xAC"), "\x80") << "the euro sign";
  // The literals are split because a hexadecimal escape would take the following b as one more
  // digit. The four bytes of one character give a single question mark.
  EXPECT_EQ(Utf8ToWindows1250("a\xF0\x9F\x98\x80"
                              "b"),
            "a?b")
      << "a character cp1250 lacks";
  EXPECT_EQ(Utf8ToWindows1250("a\xFF"
                              "b"),
            "a?b")
      << "a byte that is not UTF-8";
  EXPECT_EQ(Utf8ToWindows1250("a\xC4"), "a?") << "a truncated sequence";
  EXPECT_EQ(Windows1250ToUtf8("D\xECleni nulou"),
            "D\xC4\x9B"
            "leni nulou");
  EXPECT_EQ(Windows1250ToUtf8(Utf8ToWindows1250("Záporný argument logaritmu")),
            "Záporný argument logaritmu");
}

// Plain ASCII is converted without iconv; what iconv itself makes of every
// byte below 0x80, NUL included, must be the same, in both directions.
TEST(Windows1250, AsciiIsItsOwnConversionAsIconvSays) {
  // Built byte by byte, since NUL comes first and would end a text taken from a C string.
  std::string ascii;
  for (int c = 0; c < 0x80; ++c) ascii += static_cast<char>(c);
  for (const auto& [to, from] : {std::pair{"WINDOWS-1250", "UTF-8"}, {"UTF-8", "WINDOWS-1250"}}) {
    SCOPED_TRACE(from);
    iconv_t cd = iconv_open(to, from);
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string out(2 * ascii.size(), '\0');
    // iconv moves both pointers forward and counts both sizes down, so what remains in dst_left is
    // the unused end of out, which is cut off below.
    char* src = ascii.data();
    char* dst = out.data();
    std::size_t src_left = ascii.size(), dst_left = out.size();
    ASSERT_NE(iconv(cd, &src, &src_left, &dst, &dst_left), static_cast<std::size_t>(-1));
    iconv_close(cd);
    out.resize(out.size() - dst_left);
    EXPECT_EQ(out, ascii);
  }
  EXPECT_EQ(Utf8ToWindows1250(ascii), ascii);
  EXPECT_EQ(Windows1250ToUtf8(ascii), ascii);
}

}  // namespace
}  // namespace quorvane
