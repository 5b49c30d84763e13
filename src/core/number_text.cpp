#include "core/number_text.h"

#include <cmath>
#include <cstdint>

#include "core/checked.h"
#include "core/portable.h"

namespace quorvane {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Converts a well-formed unsigned decimal (digits, optional point, optional
// exponent; no sign) to the nearest Double. int_digits is the number of
// digits before the point and exponent the exponent part's value, saturated.
double ConvertDecimal(std::string_view text, bool negative, std::size_t int_digits,
                      long long exponent) {
  double value = 0.0;
  const TReadResult read = ReadDouble(text, value);
  if (read == TReadResult::OutOfRange) {
    // Overflow or underflow: tell them apart by the decimal exponent of the
    // leading significant digit.
    long long lead = -1;
    std::size_t seen = 0;
    for (char c : text) {
      if (c == 'e' || c == 'E') break;
      if (c == '.') continue;
      if (c != '0') {
        lead = static_cast<long long>(int_digits) - 1 - static_cast<long long>(seen);
        break;
      }
      ++seen;
    }
    if (lead + exponent > 0) RaiseFault(FaultKind::Overflow);
    value = 0.0;
  } else if (read != TReadResult::Ok) {
    value = 0.0;
  }
  return negative ? -value : value;
}

}  // namespace

double TextToReal(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && IsBlank(text[begin])) ++begin;
  std::size_t end = text.size();
  while (end > begin && IsBlank(text[end - 1])) --end;
  const std::string_view t = text.substr(begin, end - begin);

  std::size_t p = 0;
  bool negative = false;
  if (p < t.size() && (t[p] == '+' || t[p] == '-')) {
    negative = t[p] == '-';
    ++p;
  }
  const std::size_t number_start = p;
  std::size_t int_digits = 0;
  while (p < t.size() && IsDigit(t[p])) ++p, ++int_digits;
  std::size_t frac_digits = 0;
  if (p < t.size() && t[p] == '.') {
    std::size_t q = p + 1;
    while (q < t.size() && IsDigit(t[q])) ++q, ++frac_digits;
    if (int_digits + frac_digits > 0) p = q;
  }
  if (int_digits + frac_digits == 0) return 0.0;

  long long exponent = 0;
  if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
    std::size_t q = p + 1;
    bool exp_negative = false;
    if (q < t.size() && (t[q] == '+' || t[q] == '-')) {
      exp_negative = t[q] == '-';
      ++q;
    }
    if (q < t.size() && IsDigit(t[q])) {
      while (q < t.size() && IsDigit(t[q])) {
        if (exponent < 1000000000LL) exponent = exponent * 10 + (t[q] - '0');
        ++q;
      }
      if (exp_negative) exponent = -exponent;
      p = q;
    }
  }
  return ConvertDecimal(t.substr(number_start, p - number_start), negative, int_digits, exponent);
}

double NumeralValue(std::string_view digits) {
  std::size_t int_digits = 0;
  while (int_digits < digits.size() && IsDigit(digits[int_digits])) ++int_digits;
  if (digits.size() == int_digits && int_digits == 0) return 0.0;
  if (int_digits == 0 && digits.size() == 1) return 0.0;  // a point alone
  return ConvertDecimal(digits, false, int_digits, 0);
}

double RoundTo40Bits(double x) {
  if (std::isnan(x)) RaiseFault(FaultKind::InvalidOperation);
  if (std::isinf(x)) RaiseFault(FaultKind::Overflow);
  constexpr double kTiny = 0x1p-128;
  constexpr double kHuge = 0x1p127;
  // Keep the leading bit and 39 of the 52 stored fraction bits. Adding half a
  // unit of the last kept place to the magnitude's bits and cutting the rest
  // rounds half away from zero; a carry moves into the exponent by itself.
  constexpr int kDropped = 52 - 39;
  const uint64_t bits = BitCast<uint64_t>(x);
  const uint64_t sign = bits & 0x8000000000000000ULL;
  uint64_t magnitude = bits & ~0x8000000000000000ULL;
  magnitude += uint64_t{1} << (kDropped - 1);
  magnitude &= ~((uint64_t{1} << kDropped) - 1);
  const double r = BitCast<double>(magnitude | sign);
  if (std::fabs(r) < kTiny) return 0.0;  // the rounded magnitude decides, as for 2^127
  if (std::fabs(r) >= kHuge) RaiseFault(FaultKind::Overflow);
  return r;
}

std::string FormatFixed2(double x) {
  if (!std::isfinite(x))
    RaiseFault(std::isinf(x) ? FaultKind::Overflow : FaultKind::InvalidOperation);
  // The exact decimal expansion of a Double has at most 309 integer and 1074
  // fractional digits, so rounding it by hand is exact.
  const std::string digits = FixedDigits(std::fabs(x), 1074);
  const std::size_t point = digits.find('.');
  std::string kept = digits.substr(0, point) + digits.substr(point + 1, 2);
  if (digits[point + 3] >= '5') {
    std::size_t i = kept.size();
    while (i > 0) {
      --i;
      if (kept[i] == '9') {
        kept[i] = '0';
      } else {
        ++kept[i];
        break;
      }
      if (i == 0) kept.insert(kept.begin(), '1');
    }
  }
  std::string out = kept.substr(0, kept.size() - 2) + "." + kept.substr(kept.size() - 2);
  if (std::signbit(x) && out.find_first_not_of("0.") != std::string::npos)
    out.insert(out.begin(), '-');
  return out;
}

}  // namespace quorvane
