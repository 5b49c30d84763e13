// Numbers and their texts: reading a field's number, the six-byte real's
// 40-bit rounding and the two-decimal text. Exact and free of the locale.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// The number in a field's text. Leading and trailing blanks are ignored; a
// well-formed number ([+-] digits [. digits] [(E|e) [+-] digits], the point
// being the only decimal separator) is converted to the nearest Double. A text
// that is not well formed yields the value of its longest well-formed prefix,
// and 0 when there is none. Never depends on the process locale. A value beyond
// the Double range is the overflow fault; one too small for it gives 0 or a
// subnormal, as the nearest Double.
double TextToReal(std::string_view text);

// The value held to the precision and range of a six-byte real: rounded to 40
// significant bits (an exact half away from zero), 0 below 2^-128, the
// overflow fault at 2^127 or more.
double RoundTo40Bits(double x);

// Fixed-point text with exactly two decimals, rounded at the second decimal
// of the exact binary value, an exact half away from zero: 0.125 -> "0.13",
// 8 -> "8.00", -2.5 -> "-2.50". A value that rounds to zero is "0.00".
std::string FormatFixed2(double x);

// The value of a decimal numeral of digits with at most one point (either
// side may be empty; a point alone is 0), to the nearest Double. The text must
// hold only digits and at most one point. Beyond the Double range: overflow.
double NumeralValue(std::string_view digits);

}  // namespace quorvane
