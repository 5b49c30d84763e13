// The run-time the drawing rests on: the floating-point fault with its three
// messages, checked arithmetic that raises it the way an FPU with unmasked
// exceptions does, the number-text conversion, the six-byte real's 40-bit
// rounding, the two-decimal text and the conversions to 32-bit integers.
#pragma once

#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace quorvane {

enum class FaultKind { DivisionByZero, Overflow, InvalidOperation };

// The one exception of the system: ends the running drawing or handler and is
// shown in the error box. what() is the message ("Floating point overflow"...).
class FloatFault : public std::exception {
 public:
  explicit FloatFault(FaultKind kind) noexcept : kind_(kind) {}
  FaultKind Kind() const noexcept { return kind_; }
  const char* what() const noexcept override;

 private:
  FaultKind kind_;
};

// The message of a fault kind, exactly as the error box shows it.
const char* FaultMessage(FaultKind kind) noexcept;

[[noreturn]] void RaiseFault(FaultKind kind);

// Checked operations. Operands are always finite (every value in the system
// comes from a checked operation or a finite conversion), so a result that is
// infinite can only be an overflow and a NaN only an invalid operation.
inline double Checked(double r) {
  if (!std::isfinite(r)) [[unlikely]]
    RaiseFault(std::isinf(r) ? FaultKind::Overflow : FaultKind::InvalidOperation);
  return r;
}
inline double FAdd(double a, double b) { return Checked(a + b); }
inline double FSub(double a, double b) { return Checked(a - b); }
inline double FMul(double a, double b) { return Checked(a * b); }
// x / 0 is a division by zero, 0 / 0 an invalid operation.
inline double FDiv(double a, double b) {
  if (b == 0.0) [[unlikely]]
    RaiseFault(a == 0.0 || std::isnan(a) ? FaultKind::InvalidOperation : FaultKind::DivisionByZero);
  return Checked(a / b);
}
// The square root of a negative number is an invalid operation.
inline double FSqrt(double a) {
  if (a < 0.0) [[unlikely]]
    RaiseFault(FaultKind::InvalidOperation);
  return std::sqrt(a);
}
inline double FExp(double a) { return Checked(std::exp(a)); }

// The checked operations, and the same operations without the checks, under
// one set of names: a computation written once as a template over them can
// run plain first and checked only when its plain results show that a step
// failed (see TCamera::CentralToPlane).
struct TCheckedSteps {
  static double Add(double a, double b) { return FAdd(a, b); }
  static double Sub(double a, double b) { return FSub(a, b); }
  static double Mul(double a, double b) { return FMul(a, b); }
  static double Div(double a, double b) { return FDiv(a, b); }
};
struct TPlainSteps {
  static double Add(double a, double b) { return a + b; }
  static double Sub(double a, double b) { return a - b; }
  static double Mul(double a, double b) { return a * b; }
  static double Div(double a, double b) { return a / b; }
};

// Degrees to radians as w * pi * (1/180), multiplied in this order.
double Radians(double degrees);

// Round to the nearest integer, an exact half to the even neighbour; a value
// outside the signed 32-bit range, or NaN, is an invalid operation.
inline int32_t RoundToInt32(double x) {
  // The values that round into the range: -2^31 - 0.5 goes to its even
  // neighbour -2^31, 2^31 - 0.5 to 2^31. Both bounds are exact Doubles, and
  // NaN fails both comparisons.
  if (!(x >= -2147483648.5 && x < 2147483647.5)) [[unlikely]]
    RaiseFault(FaultKind::InvalidOperation);
  // Adding 1.5 * 2^52 brings x among the Doubles whose spacing is 1, so the
  // sum is x rounded to an integer in the current mode, which the program
  // never changes from round-to-nearest-even; taking the constant away again
  // is exact. The same value as nearbyint, without a call into libm.
  constexpr double kIntegerSpacing = 0x1.8p52;
  return static_cast<int32_t>((x + kIntegerSpacing) - kIntegerSpacing);
}
// Truncate toward zero; outside the signed 32-bit range: invalid operation.
inline int32_t TruncToInt32(double x) {
  // The values whose truncation lies in the range; NaN fails both.
  if (!(x > -2147483649.0 && x < 2147483648.0)) [[unlikely]]
    RaiseFault(FaultKind::InvalidOperation);
  return static_cast<int32_t>(x);  // the conversion truncates
}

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

// Windows-1250 at the edges of the system: texts inside the core are 8-bit
// Windows-1250 strings. A character that Windows-1250 lacks, or a byte
// sequence that is not UTF-8, becomes "?".
std::string Utf8ToWindows1250(std::string_view utf8);
std::string Windows1250ToUtf8(std::string_view cp1250);

}  // namespace quorvane
