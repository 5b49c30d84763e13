// Arbitrary bytes as a number field's text: TextToReal, the 40-bit rounding,
// the two-decimal text and the spin edit's whole number. A well-formed text
// (or, for one that is not, its longest well-formed prefix) must give the
// value that the C library's own conversion in the "C" locale gives, a value
// beyond the Double range the overflow fault; the 40-bit rounding must match
// a rounding worked out with frexp and ldexp; the two-decimal text must read
// back within half a hundredth. The first eight bytes, taken as a Double, go
// through the 40-bit rounding as well, so that NaN, infinities and subnormals
// reach it. The web build's fallback conversions must read and print as the
// library's own. FloatFault is the only exception allowed out; a mismatch traps.
#include <locale.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/checked.h"
#include "core/number_text.h"
#include "core/portable.h"
#include "core/settings.h"

namespace {

using quorvane::FaultKind;
using quorvane::FloatFault;

[[noreturn]] void Finding() { __builtin_trap(); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view t) {
  while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
  return t;
}

// The length of the longest prefix of t of the form
// [+-] digits [. digits] [(e|E) [+-] digits] with at least one digit in the
// mantissa and at least one in an exponent; 0 when there is none.
std::size_t WellFormedPrefix(std::string_view t) {
  std::size_t p = 0;
  if (p < t.size() && (t[p] == '+' || t[p] == '-')) ++p;
  std::size_t digits = 0;
  while (p < t.size() && IsDigit(t[p])) ++p, ++digits;
  if (p < t.size() && t[p] == '.') {
    ++p;
    while (p < t.size() && IsDigit(t[p])) ++p, ++digits;
  }
  if (digits == 0) return 0;
  if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
    std::size_t q = p + 1;
    if (q < t.size() && (t[q] == '+' || t[q] == '-')) ++q;
    if (q < t.size() && IsDigit(t[q])) {
      while (q < t.size() && IsDigit(t[q])) ++q;
      p = q;
    }
  }
  return p;
}

// The reference: strtod_l in the "C" locale, correctly rounded by glibc.
// Empty when the value lies beyond the Double range.
std::optional<double> ReferenceValue(std::string_view number) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const std::string text(number);
  char* end = nullptr;
  errno = 0;
  const double v = strtod_l(text.c_str(), &end, c_locale);
  if (end != text.c_str() + text.size()) Finding();  // the grammar above is strtod's
  if (errno == ERANGE && std::isinf(v)) return std::nullopt;
  return v;
}

// Both values the same Double, or both NaN; +0 and -0 count as equal.
bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The six-byte real's rounding, worked out apart from the bit pattern: the
// significand scaled to 40 integer bits, rounded half away from zero, then
// the range checks on the rounded magnitude.
std::optional<double> Reference40Bits(double x, FaultKind& fault) {
  if (std::isnan(x)) {
    fault = FaultKind::InvalidOperation;
    return std::nullopt;
  }
  if (std::isinf(x)) {
    fault = FaultKind::Overflow;
    return std::nullopt;
  }
  if (x == 0.0) return 0.0;
  int e = 0;
  const double m = std::frexp(std::fabs(x), &e);         // [0.5, 1)
  const double scaled = std::ldexp(m, 40);               // [2^39, 2^40), exact
  const double rounded = std::floor(scaled + 0.5);       // exact: scaled < 2^40
  const double magnitude = std::ldexp(rounded, e - 40);  // exact unless below 2^-1022
  if (magnitude < 0x1p-128) return std::copysign(0.0, x);
  if (magnitude >= 0x1p127) {
    fault = FaultKind::Overflow;
    return std::nullopt;
  }
  return std::copysign(magnitude, x);
}

void Check40Bits(double x) {
  FaultKind expected_fault{};
  const std::optional<double> expected = Reference40Bits(x, expected_fault);
  try {
    const double r = quorvane::RoundTo40Bits(x);
    if (!expected || !Same(r, *expected)) Finding();
  } catch (const FloatFault& f) {
    if (expected || f.Kind() != expected_fault) Finding();
  }
}

// A spin edit's whole number: blanks around it, an optional sign, digits
// only, within the signed 32-bit range; anything else counts as 0.
int32_t ReferenceSpinValue(std::string_view text) {
  std::string_view t = TrimBlanks(text);
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return 0;
  for (char c : t)
    if (!IsDigit(c)) return 0;
  while (t.size() > 1 && t.front() == '0') t.remove_prefix(1);
  if (t.size() > 10) return 0;
  long long magnitude = 0;
  for (char c : t) magnitude = magnitude * 10 + (c - '0');
  const long long value = negative ? -magnitude : magnitude;
  if (value < -2147483648LL || value > 2147483647LL) return 0;
  return static_cast<int32_t>(value);
}

void CheckFixed2(double v) {
  const std::string text = quorvane::FormatFixed2(v);
  // -? digits . digit digit
  std::size_t p = text[0] == '-' ? 1 : 0;
  const std::size_t point = text.find('.');
  if (point == std::string::npos || point == p || point + 3 != text.size()) Finding();
  for (std::size_t i = p; i < text.size(); ++i)
    if (i != point && !IsDigit(text[i])) Finding();
  double back = 0.0;
  try {
    back = quorvane::TextToReal(text);
  } catch (const FloatFault&) {
    Finding();  // the text of a finite Double is within the range
  }
  if (!(std::fabs(back - v) <= 0.005 + std::fabs(v) * 0x1p-50)) Finding();
}

// The web build's conversions (fast_float for reading, printf for printing)
// must be the library's own, here where both are compiled: the text's
// unsigned number read, and the value and the raw Double printed.
void CheckFallbacks(std::string_view number, double value, double raw) {
#if QUORVANE_STD_FLOAT_CHARCONV && QUORVANE_HAS_FAST_FLOAT
  using quorvane::TReadResult;
  double a = 0.0, b = 0.0;
  const TReadResult ra = quorvane::fallback::ReadDouble(number, a);
  const TReadResult rb = quorvane::ReadDouble(number, b);
  if (ra != rb) Finding();
  if (ra == TReadResult::Ok && quorvane::BitCast<uint64_t>(a) != quorvane::BitCast<uint64_t>(b))
    Finding();
  for (const double x : {value, raw}) {
    if (!std::isfinite(x)) continue;
    if (quorvane::fallback::ShortestDigits(x) != quorvane::ShortestDigits(x)) Finding();
    if (quorvane::fallback::FixedDigits(std::fabs(x), 1074) !=
        quorvane::FixedDigits(std::fabs(x), 1074))
      Finding();
  }
#else
  (void)number, (void)value, (void)raw;
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::string_view trimmed = TrimBlanks(text);
  const std::size_t prefix = WellFormedPrefix(trimmed);
  std::optional<double> expected = 0.0;
  if (prefix > 0) expected = ReferenceValue(trimmed.substr(0, prefix));

  double value = 0.0;
  try {
    value = quorvane::TextToReal(text);
    if (!expected || !Same(value, *expected)) Finding();
  } catch (const FloatFault& f) {
    if (expected || f.Kind() != FaultKind::Overflow) Finding();
    value = 0.0;
  }

  Check40Bits(value);
  double raw = 0.0;
  if (size >= sizeof(double)) {
    std::memcpy(&raw, data, sizeof raw);
    Check40Bits(raw);
  }
  CheckFixed2(value);
  std::string_view number = trimmed.substr(0, prefix);
  if (!number.empty() && (number.front() == '+' || number.front() == '-')) number.remove_prefix(1);
  CheckFallbacks(number, value, raw);

  if (quorvane::SpinEditValue(text) != ReferenceSpinValue(text)) Finding();
  return 0;
}
