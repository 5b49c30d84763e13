// The evaluator's form: upper-casing and the function pass for callers that
// want them alone, and the power and the factorial that the recorded
// operations call. Evaluate, with the form's recorded formulas, is in
// evaluator_replay.cpp.
#include "core/evaluator/calcul.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/checked.h"
#include "core/evaluator/evaluator_program.h"
#include "core/portable.h"

namespace quorvane {

namespace {

// Whole exponents up to this magnitude run the loop of Power step by step;
// beyond it the rest is done in closed form.
constexpr uint32_t kExactPowerSteps = 1u << 16;
// 170! is the last factorial below the Double range.
constexpr int32_t kLargestFactorial = 170;

double PowerStep(double r, double base, bool divide) {
  return divide ? FDiv(r, base) : FMul(r, base);
}

// |x| as a long double mantissa in [0.5, 1) and a binary exponent.
struct Scaled {
  long double mantissa;
  long long exponent;
};

Scaled Normalised(long double m, long long e) {
  int shift = 0;
  m = std::frexp(m, &shift);
  return {m, e + shift};
}

// r multiplied (or divided) m more times by base, for a run that has neither
// settled into a cycle nor left the Double range within the exact steps:
// base^m by squaring with the exponent kept apart, then one rounding. The
// sign is the loop's; a magnitude beyond the Double range is its overflow,
// one below it its silent 0.
double ClosedPower(double r, double base, uint32_t m, bool divide) {
  const bool negative = std::signbit(r) != (base < 0.0 && (m & 1u) != 0);
  Scaled acc{1.0L, 0};
  Scaled square = Normalised(std::fabs(static_cast<long double>(base)), 0);
  for (uint32_t left = m; left != 0; left >>= 1) {
    if ((left & 1u) != 0)
      acc = Normalised(acc.mantissa * square.mantissa, acc.exponent + square.exponent);
    square = Normalised(square.mantissa * square.mantissa, 2 * square.exponent);
  }
  const Scaled start = Normalised(std::fabs(static_cast<long double>(r)), 0);
  const Scaled result =
      divide ? Normalised(start.mantissa / acc.mantissa, start.exponent - acc.exponent)
             : Normalised(start.mantissa * acc.mantissa, start.exponent + acc.exponent);
  double magnitude = 0.0;
  if (result.exponent > 1100) RaiseFault(FaultKind::Overflow);
  if (result.exponent > -1200)
    magnitude = Checked(
        static_cast<double>(std::ldexp(result.mantissa, static_cast<int>(result.exponent))));
  return negative ? -magnitude : magnitude;
}

// 1 multiplied (or divided) count times by base, rounding after each step.
// The step is a fixed function of the running value, so once a value repeats
// the one two steps back the run alternates between the last two values and
// the parity of what is left decides (0, 1 and -1 end here at once).
double PowerLoop(double base, uint32_t count, bool divide) {
  double before = std::numeric_limits<double>::quiet_NaN();
  double r = 1.0;
  const uint32_t exact = std::min(count, kExactPowerSteps);
  for (uint32_t done = 1; done <= exact; ++done) {
    const double next = PowerStep(r, base, divide);
    if (BitCast<uint64_t>(next) == BitCast<uint64_t>(before))
      return (count - done) % 2 == 0 ? next : r;
    before = r;
    r = next;
  }
  if (count > exact) return ClosedPower(r, base, count - exact, divide);
  return r;
}

// The correctly rounded Double of a non-negative integer held in 32-bit limbs,
// least significant first, the top limb non-zero.
double LimbsToDouble(const uint32_t* limbs, std::size_t size) {
  if (size <= 2) {
    uint64_t v = limbs[0];
    if (size == 2) v |= static_cast<uint64_t>(limbs[1]) << 32;
    return static_cast<double>(v);
  }
  // The top 64 bits, from the three highest limbs (64 + top_bits bits).
  const int top_bits = std::bit_width(limbs[size - 1]);
  const uint64_t l2 = limbs[size - 1], l1 = limbs[size - 2], l0 = limbs[size - 3];
  uint64_t head = (l2 << (64 - top_bits)) | (l1 << (32 - top_bits)) | (l0 >> top_bits);
  bool sticky = (l0 & ((uint64_t{1} << top_bits) - 1)) != 0;
  for (std::size_t i = 0; i + 3 < size; ++i) sticky = sticky || limbs[i] != 0;
  // The lowest of the 64 bits lies below the 53 that are kept, so folding the
  // sticky bits into it keeps the rounding to nearest exact.
  if (sticky) head |= 1u;
  return std::ldexp(static_cast<double>(head), static_cast<int>(32 * (size - 3)) + top_bits);
}

}  // namespace

std::string TCalculForm::UpperText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = evaluator::Upper(c);
  return upper;
}

std::string TCalculForm::EncodeFunctions(std::string_view text) {
  std::string coded = UpperText(text);
  evaluator::CodeNames(coded);
  return coded;
}

double TCalculForm::Power(double base, double exponent) {
  if (exponent == 0.0) return 1.0;
  const int32_t n = TruncToInt32(exponent);
  if (n == exponent) {
    if (exponent > 0.0) return PowerLoop(base, static_cast<uint32_t>(n), false);
    const int32_t m = TruncToInt32(-exponent);
    return PowerLoop(base, static_cast<uint32_t>(m), true);
  }
  if (base > 0.0) return FExp(FMul(exponent, std::log(base)));
  return 1.0;
}

double TCalculForm::Factorial(double x) {
  const int32_t n = TruncToInt32(x);
  if (x <= 1.0 || n < 2) return 1.0;
  if (n > kLargestFactorial) RaiseFault(FaultKind::Overflow);
  // The exact product in 32-bit limbs; 170! has 1020 bits.
  std::array<uint32_t, 34> limbs{};
  limbs[0] = 1;
  std::size_t size = 1;
  for (uint32_t k = 2; k <= static_cast<uint32_t>(n); ++k) {
    uint64_t carry = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const uint64_t product = static_cast<uint64_t>(limbs[i]) * k + carry;
      limbs[i] = static_cast<uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs[size++] = static_cast<uint32_t>(carry);
  }
  return LimbsToDouble(limbs.data(), size);
}

}  // namespace quorvane
