// The few conversions that not every C++ library has yet: the bit cast, and
// reading and printing a Double exactly (std::from_chars and std::to_chars for
// floating point). The number texts use only these, in every build. Where the
// library has the conversions they are its own; where it lacks them (the
// WebAssembly build's libc++) fast_float reads and the C library's printf,
// which is exact, prints. The fallbacks are compiled wherever fast_float is
// installed, so the tests compare them with the library's own.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

#if defined(__cpp_lib_to_chars)
#define QUORVANE_STD_FLOAT_CHARCONV 1
#else
#define QUORVANE_STD_FLOAT_CHARCONV 0
#endif

#if __has_include(<fast_float/fast_float.h>)
#define QUORVANE_HAS_FAST_FLOAT 1
#else
#define QUORVANE_HAS_FAST_FLOAT 0
#endif

namespace quorvane {

// The object representation of from as a To of the same size.
template <class To, class From>
constexpr To BitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, from);
}

enum class TReadResult {
  Ok,
  // The value rounds to an infinity, or to zero from digits that are not all
  // zero: what std::from_chars calls result_out_of_range.
  OutOfRange,
  // No number at the start of the text.
  Invalid,
};

// Reads a decimal number without a sign (digits, an optional point and more
// digits, an optional exponent) at the start of text into value, rounded to
// the nearest Double, as std::from_chars with chars_format::general does.
// value is unspecified unless the result is Ok.
TReadResult ReadDouble(std::string_view text, double& value);

// The exact decimal expansion of a finite x with decimals digits after the
// point (at most 1074, which is exact for every Double), as printf's "%.*f"
// prints it in the "C" locale.
std::string FixedDigits(double x, int decimals);

// The shortest text that reads back exactly as a finite x, fixed or
// scientific, whichever is shorter (fixed on a tie), as std::to_chars(first,
// last, x) writes it: "0.1", "100", "1e+22", "-2.5e-07".
std::string ShortestDigits(double x);

#if QUORVANE_HAS_FAST_FLOAT || !QUORVANE_STD_FLOAT_CHARCONV
// The fallbacks themselves, with the contracts above.
namespace fallback {
TReadResult ReadDouble(std::string_view text, double& value);
std::string FixedDigits(double x, int decimals);
std::string ShortestDigits(double x);
}  // namespace fallback
#endif

}  // namespace quorvane
