// The formula evaluator: preparation (upper-casing, function codes, operand
// markers), the reduction with its precedence and positional readings, the
// power and the factorial, the Czech messages and the arithmetic faults.
#include "core/evaluator/calcul.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "core/test_support.h"
#include "core/text_encoding.h"

namespace quorvane {
namespace {

using test::FaultOf;
using test::kDivZero;
using test::kInvalid;
using test::kOverflow;

constexpr double kPi = std::numbers::pi;
constexpr const char* kMalformed = "Chybný zápis vzorce";
constexpr const char* kLog = "Záporný argument logaritmu";
constexpr const char* kSqrt = "Záporný argument odmocniny";
constexpr const char* kArcSin = "Nepřípustný argument arcsin";
constexpr const char* kArcCos = "Nepřípustný argument arccos";
constexpr const char* kFactorial = "Nepřípustný argument faktoriálu";
constexpr const char* kDivision = "Děleni nulou";

struct Outcome {
  double value;
  std::string message;  // UTF-8
};

Outcome EvaluateAt(TCalculForm& form, const std::string& formula, double r, double s) {
  form.R = r;
  form.S = s;
  const TEvaluation e = form.Evaluate(formula);
  return {e.Value, Windows1250ToUtf8(test::MessageText(e))};
}

// arcsin as the evaluator defines it inside (-1, 1).
double ArcSin(double x) { return std::atan(x / std::sqrt(1.0 - x * x)); }

struct Row {
  const char* formula;  // Windows-1250
  double r, s;
  double value;
  const char* message;  // UTF-8, "" for none
};

TEST(Evaluate, FormulaTable) {
  const double kFail = FailureValue;
  const Row rows[] = {
      // The defaults and the worked example.
      {"sin(r)*(1+s)", 0.7, 0.3, std::sin(0.7) * (1 + 0.3), ""},
      {"cos(r)*(1+s)", 0.7, 0.3, std::cos(0.7) * (1 + 0.3), ""},
      {"0.8*r+2*sin(s)+2", 0.7, 0.3, 0.8 * 0.7 + 2 * std::sin(0.3) + 2, ""},
      {"SIN(R)*(1+S)", -1.25, 4.0, std::sin(-1.25) * (1 + 4.0), ""},
      {"R-S", 2.0, 0.5, 1.5, ""},
      {"R/S", 2.0, 3.0, 2.0 / 3.0, ""},
      // Precedence.
      {"2^3^2", 0, 0, 64, ""},
      {"8/4/2", 0, 0, 1, ""},
      {"10-4-3", 0, 0, 3, ""},
      {"-2^2", 0, 0, -4, ""},
      {"-3+5", 0, 0, 2, ""},
      {"-2*3", 0, 0, -6, ""},
      {"-R+S", 1.5, 0.25, -1.5 + 0.25, ""},
      {"SINR^2", 1.5, 0, std::sin(1.5 * 1.5), ""},
      {"(SINR)^2", 1.5, 0, std::sin(1.5) * std::sin(1.5), ""},
      {"SIN(COS(R))", 0.4, 0, std::sin(std::cos(0.4)), ""},
      {"((((R))))", 7.5, 0, 7.5, ""},
      // Positional readings of names.
      {"S+N", 0, 5.0, std::sin(1e-20), ""},      // S, any, N: the sine of ")"'s slot
      {"S/R", 2.0, 3.0, 1e-20 * 1e-20, ""},      // S, any, R: the square
      {"COTR", 0.7, 0, std::cos(0.7), ""},       // C and O decide
      {"ARCTANR", 0.7, 0, std::atan(0.7), ""},   //
      {"ABSR", -3.0, 0, 3.0, ""},                // 4th is ")": absolute value
      {"ABS(R)", -3.0, 0, 3.0, ""},              //
      {"ABSS12(-0.5)", 0, 0, ArcSin(-0.5), ""},  // 4th is S: arc sine, 5 removed
      {"A(R)", -3.0, 0, 1e-20, ""},              // A ( R are the code 208
      {"AR", -3.0, 0, kFail, kMalformed},        // 208 takes the closing ")"
      {"FX5", 0, 0, 120, ""},                    // F takes any one character
      {"F(5", 0, 0, 120, ""},                    // ... a "(" included
      {"F(5)", 0, 0, kFail, kMalformed},         //
      {"PI", 0, 0, kPi, ""},                     //
      {"PX", 0, 0, kPi, ""},                     // P and any one character
      {"2*PI", 0, 0, 2 * kPi, ""},               //
      {"2*P", 0, 0, kFail, kMalformed},          // P removes the closing ")"
      {"X+Y+Z+T+J+C+N+R", 5.0, 9.0, 5.0, ""},    // the unwritten variables are 0
      {"2^-1", 0, 0, kFail, kMalformed},         // a binary minus after "^"
      // Number runs.
      {"2X", 0, 0, 2, ""},
      {"3PX", 0, 0, 3, ""},
      {"3PI", 0, 0, kFail, kMalformed},  // the run 3P, then the I stays
      {"1.2.3", 0, 0, 1.2, ""},
      {".5", 0, 0, 0.5, ""},
      {"5.", 0, 0, 5, ""},
      {".", 0, 0, 0, ""},
      {"1E5", 0, 0, kFail, kMalformed},  // run, E, run: no exponent notation
      {"0.1000000000000000055511151231257827", 0, 0, 0.1, ""},
      {"12345678901234567890", 0, 0, 12345678901234567890.0, ""},
      {"0.0000000000000000000000000000001", 0, 0, 1e-31, ""},
      // Bytes that already are codes (Windows-1250 letters); a small
      // letter with a diacritic is not upper-cased into one.
      {"\xC8R", 0.7, 0, std::sin(0.7), ""},  // Č: sine
      {"\xC7R", 0.7, 0, -0.7, ""},           // Ç: unary minus
      {"\xD3"
       "5",
       0, 0, 120, ""},                       // Ó: factorial
      {"\xE8R", 0.7, 0, kFail, kMalformed},  // č: nothing
      // The empty formula.
      {"", 0, 0, 1e-20, ""},
      // Power.
      {"0^0", 0, 0, 1, ""},
      {"R^0", 3.0, 0, 1, ""},
      {"(-8)^(1/3)", 0, 0, 1, ""},
      {"0^0.5", 0, 0, 1, ""},
      {"2^(-2)", 0, 0, 0.25, ""},
      {"(-2)^3", 0, 0, -8, ""},
      {"(-2)^(-3)", 0, 0, -0.125, ""},
      {"2^0.5", 0, 0, std::exp(0.5 * std::log(2.0)), ""},
      {"0.5^1100", 0, 0, 0.0, ""},  // underflow is silent
      {"2^1023", 0, 0, 0x1p1023, ""},
      // Functions and their messages.
      {"EXP(1)", 0, 0, std::exp(1.0), ""},
      {"EXP(-1000)", 0, 0, 0.0, ""},
      {"TAN(R)", 0.7, 0, std::sin(0.7) / std::cos(0.7), ""},
      {"SQR(R)", -1.5, 0, 2.25, ""},
      {"SQRT(R)", 2.0, 0, std::sqrt(2.0), ""},
      {"SQRT(-1)", 0, 0, kFail, kSqrt},
      {"LN(R)", 2.0, 0, std::log(2.0), ""},
      {"LN(0.00000000001)", 0, 0, kFail, kLog},
      {"LN(0.0000000001)", 0, 0, std::log(1e-10), ""},
      {"LN(0.00000000011)", 0, 0, std::log(1.1e-10), ""},
      {"LN(0)", 0, 0, kFail, kLog},
      {"ARCSIN(1)", 0, 0, kPi / 2, ""},
      {"ARCSIN(-1)", 0, 0, -kPi / 2, ""},
      {"ARCSIN(0.5)", 0, 0, ArcSin(0.5), ""},
      {"ARCSIN(1.0000001)", 0, 0, kFail, kArcSin},
      {"ARCCOS(-1)", 0, 0, kPi, ""},
      {"ARCCOS(1)", 0, 0, 0.0, ""},
      {"ARCCOS(0.5)", 0, 0, kPi / 2 - ArcSin(0.5), ""},
      {"ARCCOS(-1.5)", 0, 0, kFail, kArcCos},
      {"FX1", 0, 0, 1, ""},
      {"FX0", 0, 0, kFail, kFactorial},
      {"FX(-2)", 0, 0, kFail, kFactorial},
      {"FX2.5", 0, 0, kFail, kFactorial},
      {"FX13", 0, 0, 6227020800.0, ""},
      {"FX5", 0, 0, 120, ""},
      {"1/0", 0, 0, kFail, kDivision},
      {"1/0.000000000001", 0, 0, kFail, kDivision},
      {"1/0.0000000000011", 0, 0, 1 / 0.0000000000011, ""},
      {"1/(-0.000000000001)", 0, 0, kFail, kDivision},
      // The first failure in the order of reduction decides.
      {"LN(0)+(1/0)", 0, 0, kFail, kDivision},
      {"LN(0)+SQRT(-1)", 0, 0, kFail, kLog},
      {"SQRT(-1)+LN(0)", 0, 0, kFail, kSqrt},
      {"LN(0)+EXP(1000)", 0, 0, kFail, kLog},  // the message, not the fault
      // Texts that do not balance or do not reduce.
      {"(", 0, 0, kFail, kMalformed},
      {"R)", 1, 0, kFail, kMalformed},
      {")(", 0, 0, kFail, kMalformed},
      {"SIN()", 0, 0, kFail, kMalformed},  // the empty group takes the ")" behind it
      // "+" takes "(" and ")" as its operands; the closing step then reads
      // the slot behind the text, which holds the initial value.
      {"+", 0, 0, 1e-20, ""},
      // The wrapper's ")" is the right operand of "+" and the closing step
      // takes the ")" behind it: one marker, with the ")"'s slot.
      {"+)", 0, 0, 1e-20, ""},
      // The unary minus takes "+" as its operand and negates its slot.
      {"-+", 0, 0, -1e-20, ""},
      // "+" takes the inner ")", so the group collapses and the closing step
      // runs over "*"; "(h h)" is left without a ")" after its reduction.
      {"(2+)*3", 0, 0, kFail, kMalformed},
  };
  TCalculForm form;
  for (const Row& row : rows) {
    SCOPED_TRACE(Windows1250ToUtf8(row.formula));
    const Outcome out = EvaluateAt(form, row.formula, row.r, row.s);
    EXPECT_EQ(out.value, row.value);
    EXPECT_EQ(out.message, row.message);
  }
}

struct FaultRow {
  const char* formula;
  double r;
  const char* fault;
};

TEST(Evaluate, ArithmeticFaultsAreRaised) {
  const FaultRow rows[] = {
      {"EXP(1000)", 0, kOverflow},
      {"0^(-1)", 0, kDivZero},
      {"2^1024", 0, kOverflow},
      {"0.5^(-1100)", 0, kOverflow},
      {"2^2147483648", 0, kInvalid},
      {"2^(-2147483648)", 0, kInvalid},  // the negated exponent is 2^31
      {"2^2147483647.5", 0, kOverflow},
      {"3^2147483648.5", 0, kInvalid},
      {"FX171", 0, kOverflow},
      {"FX2147483647", 0, kOverflow},
      {"FX2147483648", 0, kInvalid},
      {"FX2147483648.5", 0, kInvalid},  // truncated before the test of wholeness
      {"R*R", 1e200, kOverflow},
      {"R+R", 1.7e308, kOverflow},
      {"SQR(R)", 1e200, kOverflow},
      {"R/0.5", 1.7e308, kOverflow},
  };
  TCalculForm form;
  for (const FaultRow& row : rows) {
    SCOPED_TRACE(row.formula);
    form.R = row.r;
    EXPECT_EQ(FaultOf([&] { form.Evaluate(row.formula); }), row.fault);
  }
  // A numeral beyond the Double range.
  EXPECT_EQ(FaultOf([&] { form.Evaluate("1" + std::string(400, '0')); }), kOverflow);
}

// The exact decimal expansion of a Double.
std::string ExactDecimal(double x) {
  char buf[1200];
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 1074);
  std::string text(buf, res.ptr);
  return text.substr(0, text.find_last_not_of('0') + 1);
}

TEST(Evaluate, ThresholdsActAsExactDecimals) {
  // The premise: the Double nearest 1e-10 is above 10^-10, the one nearest
  // 1e-12 below 10^-12.
  EXPECT_EQ(ExactDecimal(1e-10).substr(0, 20), "0.000000000100000000");
  EXPECT_GT(ExactDecimal(1e-10).size(), 12u);
  EXPECT_EQ(ExactDecimal(1e-12).substr(0, 18), "0.0000000000009999");

  TCalculForm form;
  EXPECT_EQ(EvaluateAt(form, "LN(R)", 1e-10, 0).value, std::log(1e-10));
  EXPECT_EQ(EvaluateAt(form, "LN(R)", std::nextafter(1e-10, 0.0), 0).message, kLog);
  EXPECT_EQ(EvaluateAt(form, "LN(R)", -1, 0).message, kLog);

  EXPECT_EQ(EvaluateAt(form, "1/R", 1e-12, 0).message, kDivision);
  EXPECT_EQ(EvaluateAt(form, "1/R", -1e-12, 0).message, kDivision);
  const double above = std::nextafter(1e-12, 1.0);
  EXPECT_EQ(EvaluateAt(form, "1/R", above, 0).value, 1 / above);
  EXPECT_EQ(EvaluateAt(form, "1/R", -above, 0).value, -1 / above);
}

TEST(Evaluate, MessagesAreWindows1250) {
  TCalculForm form;
  EXPECT_EQ(test::MessageText(form.Evaluate("1/0")), "D\xECleni nulou");
  EXPECT_EQ(test::MessageText(form.Evaluate("LN(0)")), "Z\xE1porn\xFD argument logaritmu");
  EXPECT_EQ(form.Evaluate("R").Message, nullptr);
}

TEST(Evaluate, LongTextsAndReusedBuffers) {
  TCalculForm form;
  // Longer than the 256 positions a fixed table would hold.
  std::string sum = "1";
  for (int i = 0; i < 499; ++i) sum += "+1";
  EXPECT_EQ(EvaluateAt(form, sum, 0, 0).value, 500);
  std::string nested = std::string(2000, '(') + "R" + std::string(2000, ')');
  EXPECT_EQ(EvaluateAt(form, nested, 2.5, 0).value, 2.5);
  // Nothing of a long evaluation leaks into a short one.
  EXPECT_EQ(EvaluateAt(form, "", 0, 0).value, 1e-20);
  EXPECT_EQ(EvaluateAt(form, "R*S", 3, 4).value, 12);
  EXPECT_EQ(EvaluateAt(form, "R*S", 3, 4).value, 12);
  EXPECT_EQ(EvaluateAt(form, std::string(3000, ')'), 0, 0).message, kMalformed);
  EXPECT_EQ(EvaluateAt(form, std::string(3000, '('), 0, 0).message, kMalformed);
}

TEST(Preparation, UpperTextChangesOnlyAToZ) {
  EXPECT_EQ(TCalculForm::UpperText("sin(r)*Az09"), "SIN(R)*AZ09");
  EXPECT_EQ(TCalculForm::UpperText("\xE8\xE1{}`@"), "\xE8\xE1{}`@");
}

TEST(Preparation, FunctionCodes) {
  const struct {
    const char* text;
    const char* coded;
  } cases[] = {
      {"(0.8*r+2*sin(s)+2)", "(0.8*R+2*\xC8(S)+2)"},
      {"(cos(x)+exp(x)+ln(x)+tan(x))", "(\xC9(X)+\xCA(X)+\xCB(X)+\xCD(X))"},
      {"(sqr(x)*sqrt(x)*abs(x))", "(\xCE(X)*\xCF(X)*\xD0(X))"},
      {"(arctan(x)+arcsin(x)+arccos(x))", "(\xCC(X)+\xD1(X)+\xD2(X))"},
      {"(f(x))", "(\xD3X))"},
      {"(S+N)", "(\xC8)"},
      {"(S/R)", "(\xCE)"},
      {"(R/S)", "(R/S)"},
      {"(COTX)", "(\xC9X)"},
      {"(ABSS)", "(\xD1"},
      {"(ABST)", "(\xCC"},
      {"(ABSC)", "(\xD2"},
      {"(ABSX)", "(\xD0X)"},
      {"(AX)", "(\xD0"},
      {"(SQRT)", "(\xCF)"},
      {"(-X)", "(\xC7X)"},
      {"-X", "\xC7X"},
      {"(2^-1)", "(2^-1)"},
      {"(2-(-1))", "(2-(\xC7\x31))"},
      {"(1E5)", "(1E5)"},
      {"(CE)", "(CE)"},
      {"(\xC8\xE8)", "(\xC8\xE8)"},
      // A second scan: the L and the F are coded in the first, which brings
      // N to the third place behind S.
      {"(SLXNF5)", "(\xC8\xD3)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TCalculForm::EncodeFunctions(c.text), c.coded);
  }
}

TEST(Power, CasesAndFaults) {
  EXPECT_EQ(TCalculForm::Power(0, 0), 1);
  EXPECT_EQ(TCalculForm::Power(-5, 0), 1);
  EXPECT_EQ(TCalculForm::Power(-8, 1.0 / 3), 1);
  EXPECT_EQ(TCalculForm::Power(2, -2), 0.25);
  EXPECT_EQ(TCalculForm::Power(3, 0.5), std::exp(0.5 * std::log(3.0)));
  EXPECT_EQ(FaultOf([] { TCalculForm::Power(0, -1); }), kDivZero);
  EXPECT_EQ(FaultOf([] { TCalculForm::Power(-0.0, -3); }), kDivZero);
  EXPECT_EQ(FaultOf([] { TCalculForm::Power(2, 3e9); }), kInvalid);
  EXPECT_EQ(FaultOf([] { TCalculForm::Power(2, -2147483648.0); }), kInvalid);
}

// The loop as written: multiply (or divide) count times, rounding each time.
double NaiveLoop(double base, int count) {
  double r = 1;
  for (int i = 0; i < std::abs(count); ++i) r = count > 0 ? r * base : r / base;
  return r;
}

TEST(Power, WholeExponentsStepByStepUpToTheBound) {
  for (double base : {1.0001, -0.9999, 1.0000001, -1.5, 0.75}) {
    for (int n : {1, 2, 3, 17, 1000, 10000, 65535, 65536, -1, -7, -10000, -65536}) {
      SCOPED_TRACE(testing::Message() << base << "^" << n);
      const double naive = NaiveLoop(base, n);
      if (std::isinf(naive))
        EXPECT_EQ(FaultOf([&] { TCalculForm::Power(base, n); }), kOverflow);
      else
        EXPECT_EQ(TCalculForm::Power(base, n), naive);
    }
  }
}

TEST(Power, BeyondTheBound) {
  constexpr double kBig = 2147483647;
  // Runs that settle give what the loop gives, signs of zeros included.
  EXPECT_EQ(TCalculForm::Power(-1, kBig), -1);
  EXPECT_EQ(TCalculForm::Power(-1, kBig - 1), 1);
  EXPECT_EQ(TCalculForm::Power(1, -kBig), 1);
  EXPECT_EQ(TCalculForm::Power(0, kBig), 0);
  EXPECT_TRUE(std::signbit(TCalculForm::Power(-0.5, kBig)));
  EXPECT_FALSE(std::signbit(TCalculForm::Power(-0.5, kBig - 1)));
  EXPECT_TRUE(std::signbit(TCalculForm::Power(-3, -kBig)));
  EXPECT_EQ(TCalculForm::Power(-3, -kBig), 0);
  // Runs that neither settle nor leave the range within the bound: the
  // closed form, close to the true power and with the loop's sign.
  for (double base : {1.0000001, 0.9999999, -1.0000001, -0.9999999}) {
    for (double n : {kBig, kBig - 1, -kBig, 65537.0, 1e6}) {
      SCOPED_TRACE(testing::Message() << base << "^" << n);
      const double expected = static_cast<double>(
          std::pow(static_cast<long double>(base), static_cast<long double>(n)));
      const double got = TCalculForm::Power(base, n);
      EXPECT_NEAR(got / expected, 1.0, 1e-9);
      EXPECT_EQ(std::signbit(got), std::signbit(expected));
    }
  }
  EXPECT_EQ(FaultOf([] { TCalculForm::Power(1.00001, kBig); }), kOverflow);
  EXPECT_EQ(FaultOf([] { TCalculForm::Power(-0.99999, -kBig); }), kOverflow);
  EXPECT_EQ(TCalculForm::Power(0.99999, kBig), 0);
}

// Past the step-by-step bound, runs that neither settle nor leave the range
// within it are finished in closed form; the bound is kept, so a power costs
// at most 65,536 steps and every value stays as it was. Each row gives the
// value kept and what the full step-by-step run gives instead.
TEST(Power, BeyondTheBoundTheClosedFormIsKept) {
  const struct {
    double base, exponent;
    const char* kept;       // %a, or the fault
    const char* full_loop;  // what 1 multiplied by the base that often gives
  } rows[] = {
      // The loop overflows in its last steps; the closed form lands just
      // below the largest Double.
      {1.0091867403437296, 77616, "0x1.ffffffffffff6p+1023", "overflow"},
      // The loop settles on the subnormal 499 * 2^-1074 (x 0.999 rounds back
      // to it); the closed form underflows to 0.
      {0.999, 2147483647, "0x0p+0", "0x0.00000000001f3p-1022"},
      // The loop gains one unit in the last place a step; the closed form is
      // close to the true power, 511 units away.
      {1.0000000000000002, 2147483647, "0x1.00000800001fep+0", "0x1.000007fffffffp+0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message()
                 << row.base << "^" << row.exponent << ", the full loop gives " << row.full_loop);
    char kept[64];
    std::snprintf(kept, sizeof kept, "%a", TCalculForm::Power(row.base, row.exponent));
    EXPECT_STREQ(kept, row.kept);
  }
}

TEST(Factorial, ExactProductsAndFaults) {
  const struct {
    double x;
    double expected;
  } cases[] = {
      {-3, 1},
      {0.5, 1},
      {1, 1},
      {2, 2},
      {5, 120},
      {12, 479001600},
      {13, 6227020800.0},
      {20, 2432902008176640000.0},
      {22, 1124000727777607680000.0},  // still exact as a Double
      {23, 2.585201673888498e22},      // 25852016738884976640000 rounded
      {170, 7.257415615307999e306},
  };
  for (const auto& c : cases) EXPECT_EQ(TCalculForm::Factorial(c.x), c.expected) << c.x;
  EXPECT_EQ(FaultOf([] { TCalculForm::Factorial(171); }), kOverflow);
  EXPECT_EQ(FaultOf([] { TCalculForm::Factorial(2147483647); }), kOverflow);
  EXPECT_EQ(FaultOf([] { TCalculForm::Factorial(2147483648.0); }), kInvalid);
}

}  // namespace
}  // namespace quorvane
