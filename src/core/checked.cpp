/*
 * Supplies the fault texts, the throw behind the checked operations, and a degree conversion built
 * on them.
 */
#include "core/checked.h"

#include <numbers>

namespace quorvane {

const char* FaultMessage(FaultKind kind) noexcept {
  switch (kind) {
    case FaultKind::DivisionByZero:
      return "Floating point division by zero";
    case FaultKind::Overflow:
      return "Floating point overflow";
    case FaultKind::InvalidOperation:
      break;
  }
  return "Invalid floating point operation";
}

const char* FloatFault::what() const noexcept { return FaultMessage(kind_); }

void RaiseFault(FaultKind kind) { throw FloatFault(kind); }

// Multiplying by pi first means 1e308 degrees overflows and faults, though its radians would fit.
double Radians(double degrees) { return FMul(FMul(degrees, std::numbers::pi), 1.0 / 180.0); }

}  // namespace quorvane
