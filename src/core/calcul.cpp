#include "calcul.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "runtime.h"

namespace quorvane {

namespace {

// Every slot starts at 1e-20; a character that is not a marker lends it when
// it stands where an operand is expected.
constexpr double kInitialSlot = 1e-20;
constexpr char kMarker = 'h';
constexpr double kPi = std::numbers::pi;
constexpr double kHalfPi = std::numbers::pi / 2.0;  // halving is exact

// The function codes written over the first character of a name.
enum Code : unsigned char {
  kUnaryMinus = 199,
  kSine = 200,
  kCosine = 201,
  kExp = 202,
  kLn = 203,
  kArcTan = 204,
  kTangent = 205,
  kSquare = 206,
  kSqrt = 207,
  kAbs = 208,
  kArcSin = 209,
  kArcCos = 210,
  kFactorial = 211,
};

// The domain errors' messages, Windows-1250.
constexpr const char* kMsgLog = "Z\xE1porn\xFD argument logaritmu";
constexpr const char* kMsgTan = "Nedefinovan\xFD tangens";
constexpr const char* kMsgSqrt = "Z\xE1porn\xFD argument odmocniny";
constexpr const char* kMsgArcSin = "Nep\xF8\xEDpustn\xFD argument arcsin";
constexpr const char* kMsgArcCos = "Nep\xF8\xEDpustn\xFD argument arccos";
constexpr const char* kMsgFactorial = "Nep\xF8\xEDpustn\xFD argument faktori\xE1lu";
constexpr const char* kMsgDivision = "D\xECleni nulou";
// A text whose parentheses do not balance, or that the passes cannot bring
// down to one marker.
constexpr const char* kMsgMalformed = "Chybn\xFD z\xE1pis vzorce";

// The thresholds act as the exact decimals 10^-10 and 10^-12. The Double
// nearest to 1e-10 lies above 10^-10 and its predecessor below, so
// "x <= 10^-10" is "x < 1e-10" on Doubles. The Double nearest to 1e-12 lies
// below 10^-12 and its successor above, so "|y| <= 10^-12" is "|y| <= 1e-12".
constexpr double kLogLimit = 1e-10;
constexpr double kDivisionLimit = 1e-12;

// Whole exponents up to this magnitude run the loop of Power step by step;
// beyond it the rest is done in closed form.
constexpr uint32_t kExactPowerSteps = 1u << 16;
// 170! is the last factorial below the Double range.
constexpr int32_t kLargestFactorial = 170;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Character classes, looked up by byte.
enum : uint8_t {
  kNameChar = 1,      // the minus sign and A to Z: the function pass looks at these
  kOperandChar = 2,   // the point, the digits and C J N P R S T X Y Z
  kPowerOp = 4,       // ^
  kFunctionCode = 8,  // 200 to 211
  kProductOp = 16,    // * and /
  kSumOp = 32,        // + and -
};

constexpr std::array<uint8_t, 256> kClasses = [] {
  std::array<uint8_t, 256> classes{};
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] |= kNameChar;
  classes['-'] |= kNameChar | kSumOp;
  classes['+'] |= kSumOp;
  for (int c = '0'; c <= '9'; ++c) classes[c] |= kOperandChar;
  for (const char c : {'.', 'C', 'J', 'N', 'P', 'R', 'S', 'T', 'X', 'Y', 'Z'})
    classes[static_cast<unsigned char>(c)] |= kOperandChar;
  classes['^'] |= kPowerOp;
  for (int c = kSine; c <= kFactorial; ++c) classes[c] |= kFunctionCode;
  classes['*'] |= kProductOp;
  classes['/'] |= kProductOp;
  return classes;
}();

// What the operand pass makes of a byte: the index of a variable in the
// order X Y Z T J R S C N, or one of these.
constexpr uint8_t kPiKind = 9;
constexpr uint8_t kNumberKind = 10;
constexpr uint8_t kOtherKind = 11;
constexpr std::array<uint8_t, 256> kOperandKinds = [] {
  std::array<uint8_t, 256> kinds{};
  kinds.fill(kOtherKind);
  const char variables[] = "XYZTJRSCN";
  for (uint8_t i = 0; i < 9; ++i) kinds[static_cast<unsigned char>(variables[i])] = i;
  kinds['P'] = kPiKind;
  kinds['.'] = kNumberKind;
  for (int c = '0'; c <= '9'; ++c) kinds[c] = kNumberKind;
  return kinds;
}();

uint8_t ClassOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }

// Branch-free, so that the copy of a formula vectorises.
char Upper(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return static_cast<char>(u ^ (static_cast<unsigned char>(u - 'a') < 26u ? 0x20 : 0));
}

// The value of a number run: its longest prefix of digits with at most one
// point, to the nearest Double ("2X" is 2, "1.2.3" is 1.2).
double RunValue(std::string_view run) {
  std::size_t end = 0;
  bool point = false;
  int digits = 0;
  int fraction = 0;
  uint64_t mantissa = 0;
  for (; end < run.size(); ++end) {
    const char c = run[end];
    if (IsDigit(c)) {
      if (digits < 19) mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
      ++digits;
      if (point) ++fraction;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // Up to 15 digits the mantissa and the power of ten are exact Doubles, so
  // one correctly rounded division gives the nearest Double.
  static constexpr std::array<double, 16> kTens = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (digits <= 15) {
    if (fraction == 0) return static_cast<double>(mantissa);
    return static_cast<double>(mantissa) / kTens[static_cast<std::size_t>(fraction)];
  }
  return NumeralValue(run.substr(0, end));
}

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
    if (std::bit_cast<uint64_t>(next) == std::bit_cast<uint64_t>(before))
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

// arcsin x for -1 <= x <= 1, as arctan(x / sqrt(1 - x^2)) inside the interval.
double ArcSine(double x) {
  if (x == 1.0) return kHalfPi;
  if (x == -1.0) return -kHalfPi;
  return std::atan(FDiv(x, FSqrt(FSub(1.0, FMul(x, x)))));
}

}  // namespace

std::string TCalculForm::UpperText(std::string_view text) {
  std::string upper(text);
  UpperInPlace(upper);
  return upper;
}

void TCalculForm::UpperInPlace(std::string& text) {
  for (char& c : text) c = Upper(c);
}

std::string TCalculForm::EncodeFunctions(std::string_view text) {
  std::string coded(text);
  UpperInPlace(coded);
  CodeNamesInPlace(coded);
  return coded;
}

namespace {

// One scan of the function pass over the n characters that at(i) gives,
// writing the coded text to t; t may be the storage that at reads, since a
// character is written only at or before the place it is read from. The
// scan compacts the text as it goes: t[w] is position i, at(r) the same
// character before the removals behind it, so the characters behind position
// i are still those from r + 1 on and the one before it is t[w - 1]. A
// past-the-end position matches no letter. Returns whether the last name
// character met was replaced; length receives the new length.
template <class At>
bool ScanNames(At at, std::size_t n, char* t, std::size_t& length) {
  bool replaced = false;
  const auto behind = [&](std::size_t r, std::size_t k) { return r + k < n ? at(r + k) : '\0'; };
  std::size_t w = 0;
  std::size_t r = 0;
  while (r < n) {
    const char c = at(r);
    unsigned char code = 0;
    std::size_t remove = 0;
    if ((ClassOf(c) & kNameChar) != 0) {
      replaced = false;
      switch (c) {
        case '-':
          if (w == 0 || t[w - 1] == '(') code = kUnaryMinus;
          break;
        case 'A':
          remove = 5;
          switch (behind(r, 3)) {
            case 'C':
              code = kArcCos;
              break;
            case 'S':
              code = kArcSin;
              break;
            case 'T':
              code = kArcTan;
              break;
            default:
              code = kAbs;
              remove = 2;
          }
          break;
        case 'C':
          if (behind(r, 1) == 'O') code = kCosine, remove = 2;
          break;
        case 'E':
          if (behind(r, 1) == 'X') code = kExp, remove = 2;
          break;
        case 'F':
          code = kFactorial, remove = 1;
          break;
        case 'L':
          code = kLn, remove = 1;
          break;
        case 'S':
          if (behind(r, 2) == 'N') {
            code = kSine, remove = 2;
          } else if (behind(r, 2) == 'R') {
            if (behind(r, 3) == 'T')
              code = kSqrt, remove = 3;
            else
              code = kSquare, remove = 2;
          }
          break;
        case 'T':
          if (behind(r, 1) == 'A') code = kTangent, remove = 2;
          break;
        default:
          break;
      }
    }
    if (code != 0) {
      t[w++] = static_cast<char>(code);
      r = std::min(n, r + 1 + remove);  // as many as there are
      replaced = true;
    } else {
      t[w++] = c;
      ++r;
    }
  }
  length = w;
  return replaced;
}

}  // namespace

void TCalculForm::CodeNamesInPlace(std::string& text) {
  // A further scan follows exactly when the last name character met was
  // replaced; every replacement removes a name character for good.
  bool replaced = true;
  while (replaced) {
    char* t = text.data();
    std::size_t length = 0;
    replaced = ScanNames([t](std::size_t i) { return t[i]; }, text.size(), t, length);
    text.resize(length);
  }
}

void TCalculForm::EncodeOperands() {
  const std::size_t n = text_.size();
  // The table reaches past the text: a closing step may read the slot behind
  // the last character. Every slot the pass does not write is set to the
  // initial value below.
  if (slots_.size() < n + 3) slots_.resize(n + 3);
  double* slot = slots_.data();
  char* t = text_.data();
  const double variables[] = {X, Y, Z, T, J, R, S, C, static_cast<double>(N)};
  // Compacting as in the function pass: t[w] is position k. The last
  // character, normally the closing ")", is never examined. Slots from w on
  // have not been written yet, so a removal shifts nothing.
  std::size_t w = 0;
  std::size_t r = 0;
  for (; r + 1 < n; ++w) {
    const char c = t[r];
    const uint8_t kind = kOperandKinds[static_cast<unsigned char>(c)];
    double value = kInitialSlot;
    if (kind < kPiKind) {
      value = variables[kind];
      ++r;
    } else if (kind == kPiKind) {
      // PI: the character behind P, whatever it is, goes with it.
      value = kPi;
      r += 2;
    } else if (kind == kNumberKind) {
      std::size_t end = r + 1;
      while (end < n && (ClassOf(t[end]) & kOperandChar) != 0) ++end;
      value = RunValue(std::string_view(t + r, end - r));
      r = end;
    } else {
      slot[w] = value;
      t[w] = c;
      ++r;
      continue;
    }
    slot[w] = value;
    t[w] = kMarker;
  }
  std::fill(slot + w, slot + n + 3, kInitialSlot);
  while (r < n) t[w++] = t[r++];
  text_.resize(w);
}

namespace {

// Moves count characters, and their slots, from index r to index w.
void MoveRun(char* t, double* slot, std::size_t w, std::size_t r, std::size_t count) {
  if (w == r || count == 0) return;
  std::memmove(t + w, t + r, count);
  std::memmove(slot + w, slot + r, count * sizeof(double));
}

// The index of the first ")" in t[a, b), or b. In a nest the next ")" is
// mostly the next character, where a call of memchr would cost more than the
// search.
std::size_t FindClose(const char* t, std::size_t a, std::size_t b) {
  constexpr std::size_t kNear = 8;
  const std::size_t near = b - a < kNear ? b : a + kNear;
  for (std::size_t q = a; q < near; ++q)
    if (t[q] == ')') return q;
  if (near == b) return b;
  const void* hit = std::memchr(t + near, ')', b - near);
  return hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - t) : b;
}

enum class Step { kNone, kApplied, kFailed };

// Moves the characters [r, end) of a group, and their slots, down to w; the
// characters behind end stay where they are. Returns the new end.
std::size_t CloseGroupGap(char* t, double* slot, std::size_t w, std::size_t r, std::size_t end) {
  for (; r < end; ++r, ++w) {
    t[w] = t[r];
    slot[w] = slot[r];
  }
  return w;
}

// One pass of a binary operator level over a group whose characters end at
// end (one past the last one), the operator taking the characters directly
// on both its sides; replacements leave p in place, so a chain is worked from
// the left. The pass compacts the group: t[w] is the position p and t[r] the
// same character before the removals, so the operand before it is at w - 1
// and the one after it at r + 1, and "p < close" is "r + 1 < end". The pass
// starts at w and r (w < r when a step before it has already removed
// characters there). The characters behind end are left where they stand, so
// that one move per group brings them down. Returns the group's new end, or 0
// when a check failed.
template <class Apply>
std::size_t BinaryPass(char* t, double* slot, std::size_t w, std::size_t r, std::size_t end,
                       Apply apply) {
  while (r + 1 < end) {
    if (w == r && (ClassOf(t[r]) & (kPowerOp | kProductOp | kSumOp)) == 0) {  // nothing moved yet
      ++w;
      ++r;
      continue;
    }
    const Step step = apply(t[r], slot[w - 1], slot[r + 1]);
    if (step == Step::kFailed) return 0;
    if (step == Step::kApplied) {
      t[w - 1] = kMarker;
      r += 2;
    } else {
      t[w] = t[r];
      slot[w] = slot[r];
      ++w;
      ++r;
    }
  }
  return CloseGroupGap(t, slot, w, r, end);
}

// The value of a function code applied to x, or the message of its failed
// check.
const char* ApplyFunction(unsigned char code, double x, double& v) {
  switch (code) {
    case kSine:
      v = std::sin(x);
      break;
    case kCosine:
      v = std::cos(x);
      break;
    case kExp:
      v = FExp(x);
      break;
    case kLn:
      if (x < kLogLimit) return kMsgLog;
      v = std::log(x);
      break;
    case kArcTan:
      v = std::atan(x);
      break;
    case kTangent: {
      const double cosine = std::cos(x);
      if (!(std::fabs(cosine) > 0.0)) return kMsgTan;
      v = FDiv(std::sin(x), cosine);
      break;
    }
    case kSquare:
      v = FMul(x, x);
      break;
    case kSqrt:
      if (x < 0.0) return kMsgSqrt;
      v = FSqrt(x);
      break;
    case kAbs:
      v = std::fabs(x);
      break;
    case kArcSin:
      if (std::fabs(x) > 1.0) return kMsgArcSin;
      v = ArcSine(x);
      break;
    case kArcCos:
      if (std::fabs(x) > 1.0) return kMsgArcCos;
      v = x == -1.0 ? kPi : x == 1.0 ? 0.0 : FSub(kHalfPi, ArcSine(x));
      break;
    case kFactorial:
      // A positive operand is truncated before the test of wholeness, so one
      // from 2^31 upward is the invalid-operation fault.
      if (x <= 0.0 || TruncToInt32(x) != x) return kMsgFactorial;
      v = TCalculForm::Factorial(x);
      break;
    default:
      break;
  }
  return nullptr;
}

}  // namespace

void TCalculForm::Reach(std::size_t k) {
  const std::size_t n = text_.size();
  if (front_ >= k || back_ == n) return;
  const std::size_t count = std::min(k - front_, n - back_);
  MoveRun(text_.data(), slots_.data(), front_, back_, count);
  front_ += count;
  back_ += count;
}

double TCalculForm::FrontSlot(std::size_t i) const {
  // With the back part empty, every index from front_ on lies past the end.
  return i < front_ ? slots_[i] : kInitialSlot;
}

void TCalculForm::ReplaceInFront(std::size_t a, std::size_t b) {
  // The characters a + 1 to b that exist go; those behind them in the front
  // part move down, their slots with them. Past the end every slot holds the
  // initial value, so a shift by b - a and one by the number of characters
  // removed leave the same slots.
  text_[a] = kMarker;
  const std::size_t from = std::min(b + 1, front_);
  const std::size_t count = front_ - from;
  MoveRun(text_.data(), slots_.data(), a + 1, from, count);
  front_ = a + 1 + count;
}

const char* TCalculForm::ReduceGroup(std::size_t open, std::size_t close, uint8_t present) {
  double* slot = slots_.data();
  char* t = text_.data();
  // The passes shorten the group in place: its characters end at end. The
  // group ends the front part, so what they free simply joins the gap, and
  // the characters behind the group's ")" are not touched.
  std::size_t end = close + 1;
  if (open + 1 < close) {
    // The passes only take characters out of the group (or put markers in),
    // so a pass whose characters the group lacks has nothing to do.

    // Power, left-associative: 2^3^2 is (2^3)^2.
    if ((present & kPowerOp) != 0)
      end = BinaryPass(t, slot, open + 1, open + 1, end, [](char op, double& left, double right) {
        if (op != '^') return Step::kNone;
        left = Power(left, right);
        return Step::kApplied;
      });

    // Functions, each applied to the operand directly behind its code; the
    // marker it leaves is no code, so the next character examined is the one
    // behind the operand.
    if ((present & kFunctionCode) != 0) {
      std::size_t w = open + 1;
      std::size_t r = open + 1;
      while (r + 1 < end) {
        const unsigned char code = static_cast<unsigned char>(t[r]);
        if (code >= kSine && code <= kFactorial) {
          double v = 0.0;
          if (const char* error = ApplyFunction(code, slot[r + 1], v)) return error;
          slot[w] = v;
          t[w] = kMarker;
          r += 2;
        } else {
          t[w] = t[r];
          slot[w] = slot[r];
          ++r;
        }
        ++w;
      }
      end = CloseGroupGap(t, slot, w, r, end);
    }

    // Multiplication and division, from the left: 8/4/2 is 1.
    const char* error = nullptr;
    if ((present & kProductOp) != 0)
      end = BinaryPass(t, slot, open + 1, open + 1, end,
                       [&error](char op, double& left, double right) {
                         if (op == '*') {
                           left = FMul(left, right);
                         } else if (op == '/') {
                           if (std::fabs(right) <= kDivisionLimit) {
                             error = kMsgDivision;
                             return Step::kFailed;
                           }
                           left = FDiv(left, right);
                         } else {
                           return Step::kNone;
                         }
                         return Step::kApplied;
                       });
    if (error != nullptr) return error;

    // A unary minus at the start of the group applies to what the passes
    // above have left behind it. When both characters lie inside the group,
    // the replacement's removal is left to the addition pass's compaction,
    // which then starts one place behind.
    std::size_t w = open + 1;
    std::size_t r = open + 1;
    if (open + 2 < end) {
      if (static_cast<unsigned char>(t[open + 1]) == kUnaryMinus) {
        slot[open + 1] = -slot[open + 2];
        t[open + 1] = kMarker;
        w = open + 2;
        r = open + 3;
      }
    } else {
      // The group has collapsed: what stands at open + 1 and open + 2 may lie
      // behind it, so those characters are brought to the front first.
      front_ = end;
      Reach(open + 3);
      if (open + 1 < front_ && static_cast<unsigned char>(t[open + 1]) == kUnaryMinus) {
        slot[open + 1] = -FrontSlot(open + 2);
        ReplaceInFront(open + 1, open + 2);
        Reach(open + 3);
      }
      slot[open] = FrontSlot(open + 1);
      ReplaceInFront(open, open + 2);
      return nullptr;
    }

    // Addition and subtraction, from the left: 10-4-3 is 3.
    if ((present & kSumOp) != 0)
      end = BinaryPass(t, slot, w, r, end, [](char op, double& left, double right) {
        if (op == '+')
          left = FAdd(left, right);
        else if (op == '-')
          left = FSub(left, right);
        else
          return Step::kNone;
        return Step::kApplied;
      });
    else
      end = CloseGroupGap(t, slot, w, r, end);
  }

  // Closing: "(h)" becomes the marker at the former "(", whatever the three
  // characters from open on are; past a group that has shrunk below three,
  // they are the ones behind it.
  front_ = end;
  Reach(open + 3);
  slot[open] = FrontSlot(open + 1);
  ReplaceInFront(open, open + 2);
  return nullptr;
}

void TCalculForm::Evaluate(std::string_view formula, double& value, std::string& message) {
  // The first scan of the function pass reads the formula wrapped and
  // upper-cased on the fly; the scans after it work on the text in place.
  const std::size_t wrapped = formula.size() + 2;
  text_.resize(wrapped);
  const char* f = formula.data();
  const std::size_t last = wrapped - 1;
  std::size_t length = 0;
  const bool again = ScanNames(
      [f, last](std::size_t i) { return i == 0      ? '('
                                        : i == last ? ')'
                                                    : Upper(f[i - 1]); },
      wrapped, text_.data(), length);
  text_.resize(length);
  if (again) CodeNamesInPlace(text_);
  EncodeOperands();
  message.clear();

  // Every reduction shortens the text, or removes everything behind its
  // "(" and so every ")"; the loop ends either way. A reduction changes
  // nothing before its "(", where no ")" stood, so the next search for the
  // first ")" starts there. The search moves the characters it passes from
  // the back part to the front, each once; a group is reduced at the front's
  // end, so the text behind it stays where it is.
  const std::size_t n = text_.size();
  front_ = n;
  back_ = n;
  std::size_t from = 0;
  while (front_ + (n - back_) > 1) {
    char* t = text_.data();
    double* slot = slots_.data();
    std::size_t close = 0;
    bool found = false;
    if (const std::size_t hit = FindClose(t, from, front_); hit != front_) {
      // A ")" the front already holds: what stands behind it goes back.
      close = hit;
      const std::size_t behind = front_ - (close + 1);
      back_ -= behind;
      MoveRun(t, slot, back_, close + 1, behind);
      front_ = close + 1;
      found = true;
    } else if (const std::size_t q = FindClose(t, back_, n); q != n) {
      const std::size_t count = q + 1 - back_;
      MoveRun(t, slot, front_, back_, count);
      front_ += count;
      back_ = q + 1;
      close = front_ - 1;
      found = true;
    }
    std::size_t open = std::string::npos;
    uint8_t present = 0;  // the classes of the group's characters
    if (found) {
      for (std::size_t q = close; q-- > 0;) {
        if (t[q] == '(') {
          open = q;
          break;
        }
        present |= ClassOf(t[q]);
      }
    }
    if (open == std::string::npos) {
      message = kMsgMalformed;
      value = FailureValue;
      return;
    }
    if (const char* error = ReduceGroup(open, close, present)) {
      message = error;
      value = FailureValue;
      return;
    }
    from = open;
  }
  value = front_ != 0 ? slots_[0] : slots_[back_];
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
