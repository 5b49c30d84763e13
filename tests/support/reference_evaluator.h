// A slow, literal evaluator of formula texts, kept beside the real one as its
// yardstick. Every step is written the plain way: positions count from 1,
// every replacement erases characters from a std::string and then shifts the
// value table slot by slot, and nothing is skipped, cached or compacted. The
// arithmetic is the real evaluator's checked arithmetic and Factorial is the
// public one; Power is the loop as written, one rounded multiplication (or
// division) per step. A whole exponent beyond the real Power's step-by-step
// bound, where it finishes in closed form, is out of this reference's reach:
// it throws BeyondReach, and such an input is not compared.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/checked.h"
#include "core/evaluator/calcul.h"
#include "core/messages.h"
#include "core/number_text.h"

namespace quorvane::test {

// Thrown by the reference's Power for a whole exponent beyond the bound.
struct BeyondReach {};

class ReferenceEvaluator {
 public:
  // The variables, read by the operand pass.
  double X = 0.0, Y = 0.0, Z = 0.0, T = 0.0, J = 0.0, R = 0.0, S = 0.0, C = 0.0;
  int32_t N = 0;

  // TCalculForm::Evaluate with the results in out-parameters: value written
  // only at the end, message emptied after the preparation, faults raised as
  // FloatFault.
  void Evaluate(std::string_view formula, double& value, std::string& message) {
    text_ = EncodeFunctions("(" + std::string(formula) + ")");
    EncodeOperands();
    message.clear();
    while (Length() > 1) {
      // The first ")" from position 1.
      long long close = 0;
      for (long long q = 1; q <= Length(); ++q) {
        if (At(q) == ')') {
          close = q;
          break;
        }
      }
      // Back to the nearest "(" before it.
      long long open = 0;
      for (long long q = close - 1; q >= 1; --q) {
        if (At(q) == '(') {
          open = q;
          break;
        }
      }
      if (close == 0 || open == 0) {
        // No ")" although more than one character is left, or a ")" with no
        // "(" before it: the real evaluator's malformed-formula outcome.
        message = kMsgMalformed;
        value = FailureValue;
        return;
      }
      const char* error = ReduceGroup(open, close);
      if (error != nullptr) {
        message = error;
        value = FailureValue;
        return;
      }
    }
    value = Slot(1);
  }

  static std::string UpperText(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
  }

  static std::string EncodeFunctions(std::string_view original) {
    std::string t = UpperText(original);
    const auto length = [&t] { return static_cast<long long>(t.size()); };
    // The character at position i, or none past the end.
    const auto at = [&t](long long i) -> char {
      return i >= 1 && i <= static_cast<long long>(t.size()) ? t[static_cast<std::size_t>(i - 1)]
                                                             : '\0';
    };
    bool flag = false;
    do {
      flag = false;
      for (long long i = 1; i <= length(); ++i) {
        const char c = at(i);
        if (!(c == '-' || (c >= 'A' && c <= 'Z'))) continue;
        flag = false;
        int code = 0;
        long long remove = 0;
        switch (c) {
          case '-':
            if (i == 1 || at(i - 1) == '(') code = 199;
            break;
          case 'A':
            if (at(i + 3) == 'C')
              code = 210, remove = 5;
            else if (at(i + 3) == 'S')
              code = 209, remove = 5;
            else if (at(i + 3) == 'T')
              code = 204, remove = 5;
            else
              code = 208, remove = 2;
            break;
          case 'C':
            if (at(i + 1) == 'O') code = 201, remove = 2;
            break;
          case 'E':
            if (at(i + 1) == 'X') code = 202, remove = 2;
            break;
          case 'F':
            code = 211, remove = 1;
            break;
          case 'L':
            code = 203, remove = 1;
            break;
          case 'S':
            if (at(i + 2) == 'N') {
              code = 200, remove = 2;
            } else if (at(i + 2) == 'R') {
              if (at(i + 3) == 'T')
                code = 207, remove = 3;
              else
                code = 206, remove = 2;
            }
            break;
          case 'T':
            if (at(i + 1) == 'A') code = 205, remove = 2;
            break;
          default:
            break;
        }
        if (code != 0) {
          t[static_cast<std::size_t>(i - 1)] = static_cast<char>(code);
          const long long there = length() - i;  // as many as there are
          t.erase(static_cast<std::size_t>(i), static_cast<std::size_t>(std::min(remove, there)));
          flag = true;
        }
      }
    } while (flag);
    return t;
  }

  // 1 multiplied by the base n times, or divided by it m times for a
  // negative exponent, rounding after each step.
  static double Power(double base, double exponent) {
    if (exponent == 0.0) return 1.0;
    const int32_t n = TruncToInt32(exponent);
    if (static_cast<double>(n) != exponent)
      return base > 0.0 ? FExp(FMul(exponent, std::log(base))) : 1.0;
    const bool divide = exponent < 0.0;
    const int32_t steps = divide ? TruncToInt32(-exponent) : n;
    if (steps > kPowerReach) throw BeyondReach{};
    double r = 1.0;
    for (int32_t i = 0; i < steps; ++i) r = divide ? FDiv(r, base) : FMul(r, base);
    return r;
  }
  static constexpr int32_t kPowerReach = 65536;

  // The working text as the last evaluation left it (for diagnostics).
  const std::string& Text() const { return text_; }

  static constexpr const char* kMsgLog = "Z\xE1porn\xFD argument logaritmu";
  static constexpr const char* kMsgTan = "Nedefinovan\xFD tangens";
  static constexpr const char* kMsgSqrt = "Z\xE1porn\xFD argument odmocniny";
  static constexpr const char* kMsgArcSin = "Nep\xF8\xEDpustn\xFD argument arcsin";
  static constexpr const char* kMsgArcCos = "Nep\xF8\xEDpustn\xFD argument arccos";
  static constexpr const char* kMsgFactorial = "Nep\xF8\xEDpustn\xFD argument faktori\xE1lu";
  static constexpr const char* kMsgDivision = "D\xECleni nulou";
  static constexpr const char* kMsgMalformed = "Chybn\xFD z\xE1pis vzorce";

 private:
  static constexpr double kInitial = 1e-20;

  long long Length() const { return static_cast<long long>(text_.size()); }
  char At(long long p) const {
    return p >= 1 && p <= Length() ? text_[static_cast<std::size_t>(p - 1)] : '\0';
  }
  // Slot p; at() so that a read or write outside the table throws.
  double& Slot(long long p) { return slots_.at(static_cast<std::size_t>(p)); }

  static bool IsOperandChar(char c) {
    return c == '.' || (c >= '0' && c <= '9') || c == 'C' || c == 'J' || c == 'N' || c == 'P' ||
           c == 'R' || c == 'S' || c == 'T' || c == 'X' || c == 'Y' || c == 'Z';
  }

  // The longest prefix of digits with at most one point, to the nearest Double.
  static double RunValue(const std::string& run) {
    std::size_t end = 0;
    bool point = false;
    while (end < run.size()) {
      const char c = run[end];
      if (c >= '0' && c <= '9') {
        ++end;
      } else if (c == '.' && !point) {
        point = true;
        ++end;
      } else {
        break;
      }
    }
    return NumeralValue(std::string_view(run).substr(0, end));
  }

  void EncodeOperands() {
    // Slots 1 to L for the positions, the ones past the end up to L + 2 for
    // the shifts' reads, a few more for good measure; index 0 is unused.
    slots_.assign(text_.size() + 8, kInitial);
    for (long long k = 1; k < Length(); ++k) {
      const char c = At(k);
      if (!IsOperandChar(c)) continue;
      const std::size_t i = static_cast<std::size_t>(k - 1);
      switch (c) {
        case 'X':
          Slot(k) = X;
          break;
        case 'Y':
          Slot(k) = Y;
          break;
        case 'Z':
          Slot(k) = Z;
          break;
        case 'T':
          Slot(k) = T;
          break;
        case 'J':
          Slot(k) = J;
          break;
        case 'R':
          Slot(k) = R;
          break;
        case 'S':
          Slot(k) = S;
          break;
        case 'C':
          Slot(k) = C;
          break;
        case 'N':
          Slot(k) = static_cast<double>(N);
          break;
        case 'P':
          Slot(k) = std::numbers::pi;
          text_.erase(i + 1, 1);
          break;
        default: {  // a digit or the point: a number run
          long long e = k;
          while (e <= Length() && IsOperandChar(At(e))) ++e;
          const std::string run = text_.substr(i, static_cast<std::size_t>(e - k));
          Slot(k) = RunValue(run);
          text_.erase(i + 1, run.size() - 1);
          break;
        }
      }
      text_[i] = 'h';
    }
  }

  // Replaces positions a to b by a marker and shifts the slots behind; returns
  // how many characters were removed.
  long long Replace(long long a, long long b) {
    const long long length = Length();
    const long long d = b - a;
    for (long long m = a + 1; m <= length; ++m) Slot(m) = Slot(m + d);
    const long long last = std::min(b, length);
    const long long removed = last - a;
    if (removed > 0) text_.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(removed));
    text_.at(static_cast<std::size_t>(a - 1)) = 'h';
    return removed > 0 ? removed : 0;
  }

  // The function of a code applied to x, or its message.
  static const char* Function(int code, double x, double& v) {
    switch (code) {
      case 200:
        v = std::sin(x);
        return nullptr;
      case 201:
        v = std::cos(x);
        return nullptr;
      case 202:
        v = FExp(x);
        return nullptr;
      case 203:
        // 1e-10L and 1e-12L carry 64 significant bits: the exact decimals
        // as far as any Double can tell.
        if (static_cast<long double>(x) <= 1e-10L) return kMsgLog;
        v = std::log(x);
        return nullptr;
      case 204:
        v = std::atan(x);
        return nullptr;
      case 205:
        if (!(std::fabs(std::cos(x)) > 0.0)) return kMsgTan;
        v = FDiv(std::sin(x), std::cos(x));
        return nullptr;
      case 206:
        v = FMul(x, x);
        return nullptr;
      case 207:
        if (x < 0.0) return kMsgSqrt;
        v = FSqrt(x);
        return nullptr;
      case 208:
        v = std::fabs(x);
        return nullptr;
      case 209:
        if (std::fabs(x) > 1.0) return kMsgArcSin;
        v = ArcSin(x);
        return nullptr;
      case 210:
        if (std::fabs(x) > 1.0) return kMsgArcCos;
        if (x == -1.0)
          v = std::numbers::pi;
        else if (x == 1.0)
          v = 0.0;
        else
          v = FSub(std::numbers::pi / 2, ArcSin(x));
        return nullptr;
      case 211:
        if (x <= 0.0) return kMsgFactorial;
        if (static_cast<double>(TruncToInt32(x)) != x) return kMsgFactorial;
        v = TCalculForm::Factorial(x);
        return nullptr;
      default:
        return nullptr;
    }
  }

  static double ArcSin(double x) {
    if (x == -1.0) return -std::numbers::pi / 2;
    if (x == 1.0) return std::numbers::pi / 2;
    return std::atan(FDiv(x, FSqrt(FSub(1.0, FMul(x, x)))));
  }

  const char* ReduceGroup(long long open, long long close) {
    if (open + 1 < close) {
      // 1. Power.
      for (long long p = open + 1; p < close;) {
        if (At(p) == '^') {
          Slot(p - 1) = Power(Slot(p - 1), Slot(p + 1));
          close -= Replace(p - 1, p + 1);
        } else {
          ++p;
        }
      }
      // 2. Functions 200 to 211.
      for (long long p = open + 1; p < close;) {
        const int code = static_cast<unsigned char>(At(p));
        if (code >= 200 && code <= 211) {
          double v = 0.0;
          if (const char* error = Function(code, Slot(p + 1), v)) return error;
          Slot(p) = v;
          close -= Replace(p, p + 1);
        } else {
          ++p;
        }
      }
      // 3. Multiplication and division.
      for (long long p = open + 1; p < close;) {
        if (At(p) == '*') {
          Slot(p - 1) = FMul(Slot(p - 1), Slot(p + 1));
          close -= Replace(p - 1, p + 1);
        } else if (At(p) == '/') {
          if (static_cast<long double>(std::fabs(Slot(p + 1))) <= 1e-12L) return kMsgDivision;
          Slot(p - 1) = FDiv(Slot(p - 1), Slot(p + 1));
          close -= Replace(p - 1, p + 1);
        } else {
          ++p;
        }
      }
      // 4. Unary minus.
      if (static_cast<unsigned char>(At(open + 1)) == 199) {
        Slot(open + 1) = -Slot(open + 2);
        close -= Replace(open + 1, open + 2);
      }
      // 5. Addition and subtraction.
      for (long long p = open + 1; p < close;) {
        if (At(p) == '+') {
          Slot(p - 1) = FAdd(Slot(p - 1), Slot(p + 1));
          close -= Replace(p - 1, p + 1);
        } else if (At(p) == '-') {
          Slot(p - 1) = FSub(Slot(p - 1), Slot(p + 1));
          close -= Replace(p - 1, p + 1);
        } else {
          ++p;
        }
      }
    }
    // 6. Closing.
    Slot(open) = Slot(open + 1);
    Replace(open, open + 2);
    return nullptr;
  }

  std::string text_;
  std::vector<double> slots_;
};

// What one evaluation gives: the value and message as the caller sees them
// afterwards, and the fault, if one was raised.
struct EvalOutcome {
  double value;
  std::string message;
  std::optional<FaultKind> fault;
  bool other_exception = false;
  bool beyond_reach = false;  // the reference's Power was asked beyond its bound
};

// Runs either evaluator from the same starting value and message, so that a
// value or message that a fault leaves untouched is compared as well.
template <class Evaluator>
EvalOutcome RunEvaluator(Evaluator& evaluator, std::string_view formula, double r, double s) {
  evaluator.R = r;
  evaluator.S = s;
  EvalOutcome out{-12345.0, "left over", std::nullopt};
  try {
    if constexpr (requires { evaluator.Evaluate(formula).Message; }) {
      const TEvaluation e = evaluator.Evaluate(formula);
      out.value = e.Value;
      out.message = e.Message != nullptr ? e.Message->Czech : "";
    } else {
      evaluator.Evaluate(formula, out.value, out.message);
    }
  } catch (const FloatFault& fault) {
    out.fault = fault.Kind();
  } catch (const BeyondReach&) {
    out.beyond_reach = true;
  } catch (...) {
    out.other_exception = true;
  }
  return out;
}

// A drawing's way to evaluate: one TFormula that takes each text it is
// given, replayed with a form's variables, under the interface RunEvaluator
// expects.
struct FormulaOfADrawing {
  double R = 0.0, S = 0.0;
  TCalculForm form;
  TFormula formula;
  TEvaluation Evaluate(std::string_view text) {
    form.R = R;
    form.S = S;
    formula.SetText(text);
    return formula.Evaluate(form);
  }
};

// A mesh worker's way: the same, with the formula keeping what its parts on
// S alone gave at recent S's.
struct FormulaOfAMesh : FormulaOfADrawing {
  FormulaOfAMesh() { formula.KeepPartsOnS(); }
};

// Same fault, or else the same bits of the value and the same message bytes.
// A fault returns nothing from the evaluator, so what the reference left in
// its value and message then is not compared.
inline bool SameOutcome(const EvalOutcome& a, const EvalOutcome& b) {
  const bool same_result =
      a.fault.has_value() ||
      (std::memcmp(&a.value, &b.value, sizeof(double)) == 0 && a.message == b.message);
  return same_result && a.fault == b.fault && !a.other_exception && !b.other_exception &&
         !a.beyond_reach && !b.beyond_reach;
}

}  // namespace quorvane::test
