// The arithmetic the drawing rests on: the floating-point fault with its
// three messages, checked operations that raise it the way an FPU with
// unmasked exceptions does, and the conversions to 32-bit integers.
#pragma once

#include <cmath>
#include <cstdint>
#include <exception>

namespace quorvane {

enum class FaultKind { DivisionByZero, Overflow, InvalidOperation };

// The step of a drawing in which a fault arose, when it arose outside a
// formula and a field.
enum class TFaultStep : uint8_t {
  None,
  MappingWindow,   // mapping the world window onto the picture
  PlacingCamera,   // placing the camera
  PlacingLight,    // placing the light
  DividingRanges,  // dividing the ranges of r and s into steps
  MakingMesh,      // making the surface's facets
  Shading,         // shading the surface
  Projecting,      // projecting the surface
};

// Where a fault arose: in a formula's evaluation (its field, and r and s), in
// the reading of a field, or in a step of the drawing; unknown until the
// code around it says.
struct TFaultPlace {
  enum class TWhere : uint8_t { Unknown, Formula, Field, Step };
  TWhere Where = TWhere::Unknown;
  int32_t Field = -1;       // for Formula and Field: the field's index in PanelFields
  double R = 0.0, S = 0.0;  // for Formula: the parameters it was evaluated at
  TFaultStep Step = TFaultStep::None;
};

// The one exception of the system: ends the running drawing or handler and is
// shown in the error box. what() is the message ("Floating point overflow"...).
// The place it arose in is given by the code it passes through on its way
// out, the innermost first: a place once given is kept.
class FloatFault : public std::exception {
 public:
  explicit FloatFault(FaultKind kind) noexcept : kind_(kind) {}
  FaultKind Kind() const noexcept { return kind_; }
  const char* what() const noexcept override;
  const TFaultPlace& Place() const noexcept { return place_; }
  void SetPlace(const TFaultPlace& place) noexcept {
    if (place_.Where == TFaultPlace::TWhere::Unknown) place_ = place;
  }

 private:
  FaultKind kind_;
  TFaultPlace place_;
};

// Runs step() and returns what it returns; a fault that it raises with no
// place yet is placed in the drawing's step. Costs nothing when nothing faults.
template <class Step>
decltype(auto) InFaultStep(TFaultStep where, Step&& step) {
  try {
    return step();
  } catch (FloatFault& fault) {
    TFaultPlace place;
    place.Where = TFaultPlace::TWhere::Step;
    place.Step = where;
    fault.SetPlace(place);
    throw;
  }
}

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

}  // namespace quorvane
