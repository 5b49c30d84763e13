#include "core/portable.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#if QUORVANE_HAS_FAST_FLOAT
#include <fast_float/fast_float.h>
#endif

namespace quorvane {

#if QUORVANE_HAS_FAST_FLOAT || !QUORVANE_STD_FLOAT_CHARCONV
namespace fallback {

TReadResult ReadDouble(std::string_view text, double& value) {
  const char* const first = text.data();
  const auto [ptr, ec] =
      fast_float::from_chars(first, first + text.size(), value, fast_float::chars_format::general);
  if (ec != std::errc()) return TReadResult::Invalid;
  // fast_float gives the rounded value, an infinity or zero included, where
  // the standard's conversion reports the range instead.
  if (std::isinf(value)) return TReadResult::OutOfRange;
  if (value == 0.0) {
    for (const char* p = first; p < ptr && *p != 'e' && *p != 'E'; ++p)
      if (*p >= '1' && *p <= '9') return TReadResult::OutOfRange;
  }
  return TReadResult::Ok;
}

// printf prints in the process locale's decimal point; the web build's
// locale is always "C", and the tests call these in it.
std::string FixedDigits(double x, int decimals) {
  std::array<char, 1500> buf{};
  const int n = std::snprintf(buf.data(), buf.size(), "%.*f", decimals, x);
  return std::string(buf.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
}

namespace {

// The mantissa digits and the decimal exponent of x's shortest round trip:
// x = d.ddd * 10^exponent with digits = "dddd". The correctly rounded text of
// n significant digits is the nearest one, so the first n at which it reads
// back is the shortest length; where the Double's interval is lopsided (at a
// power of two) a neighbour one unit away in the last digit may read back
// when the nearest does not, and it is tried too.
struct TScientific {
  std::string digits;
  int exponent = 0;
};

bool ReadsBack(const std::string& mantissa, int exponent, double x) {
  const std::string text = mantissa + "e" + std::to_string(exponent);
  double back = 0.0;
  fast_float::from_chars(text.data(), text.data() + text.size(), back);
  return back == x;
}

// digits + step in the last place (step is -1 or 1); empty when that leaves
// the same number of digits no more.
std::string Neighbour(std::string digits, int step) {
  std::size_t i = digits.size();
  while (i > 0) {
    --i;
    if (step > 0 && digits[i] == '9') {
      digits[i] = '0';
    } else if (step < 0 && digits[i] == '0') {
      digits[i] = '9';
    } else {
      digits[i] = static_cast<char>(digits[i] + step);
      if (digits[0] == '0') return {};
      return digits;
    }
  }
  return {};
}

TScientific Shortest(double magnitude) {
  std::array<char, 64> buf{};
  for (int n = 1; n <= 17; ++n) {
    std::snprintf(buf.data(), buf.size(), "%.*e", n - 1, magnitude);
    const std::string text(buf.data());
    const std::size_t e = text.find('e');
    TScientific s;
    for (std::size_t i = 0; i < e; ++i)
      if (text[i] != '.') s.digits += text[i];
    s.exponent = std::atoi(text.c_str() + e + 1);
    const auto reads_back = [&](const std::string& digits) {
      return !digits.empty() && ReadsBack(digits, s.exponent - (n - 1), magnitude);
    };
    if (reads_back(s.digits)) return s;
    for (int step : {-1, 1}) {
      const std::string other = Neighbour(s.digits, step);
      if (reads_back(other)) return {other, s.exponent};
    }
  }
  return {};  // not reached: 17 digits always read back
}

}  // namespace

std::string ShortestDigits(double x) {
  std::string sign = std::signbit(x) ? "-" : "";
  if (x == 0.0) return sign + "0";
  TScientific s = Shortest(std::fabs(x));
  // Trailing zeros of the mantissa carry nothing.
  while (s.digits.size() > 1 && s.digits.back() == '0') s.digits.pop_back();
  const int n = static_cast<int>(s.digits.size());
  std::string scientific = s.digits.substr(0, 1);
  if (n > 1) scientific += "." + s.digits.substr(1);
  const int e = std::abs(s.exponent);
  scientific += std::string(s.exponent < 0 ? "e-" : "e+") + (e < 10 ? "0" : "") + std::to_string(e);
  // A whole number is written in full, with its exact digits rather than
  // the shortest ones followed by zeros; the length is the same.
  std::string fixed;
  if (s.exponent >= n - 1)
    fixed = FixedDigits(std::fabs(x), 0);
  else if (s.exponent >= 0)
    fixed = s.digits.substr(0, static_cast<std::size_t>(s.exponent + 1)) + "." +
            s.digits.substr(static_cast<std::size_t>(s.exponent + 1));
  else
    fixed = "0." + std::string(static_cast<std::size_t>(-s.exponent - 1), '0') + s.digits;
  return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

}  // namespace fallback
#endif

#if QUORVANE_STD_FLOAT_CHARCONV

TReadResult ReadDouble(std::string_view text, double& value) {
  const auto [ptr, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) return TReadResult::OutOfRange;
  return ec == std::errc() ? TReadResult::Ok : TReadResult::Invalid;
}

std::string FixedDigits(double x, int decimals) {
  std::array<char, 1500> buf{};
  const auto res =
      std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed, decimals);
  return std::string(buf.data(), res.ptr);
}

std::string ShortestDigits(double x) {
  std::array<char, 32> buf{};
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), x);
  return std::string(buf.data(), res.ptr);
}

#else

TReadResult ReadDouble(std::string_view text, double& value) {
  return fallback::ReadDouble(text, value);
}
std::string FixedDigits(double x, int decimals) { return fallback::FixedDigits(x, decimals); }
std::string ShortestDigits(double x) { return fallback::ShortestDigits(x); }

#endif

}  // namespace quorvane
