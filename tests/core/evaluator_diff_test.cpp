// The evaluator against the literal reference of reference_evaluator.h on
// many generated formulas, well formed and not: same value bits, same message
// bytes, same fault.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/checked.h"
#include "core/evaluator/calcul.h"
#include "support/reference_evaluator.h"

namespace quorvane {
namespace {

using test::EvalOutcome;
using test::FormulaOfADrawing;
using test::ReferenceEvaluator;
using test::RunEvaluator;
using test::SameOutcome;

// Formulas built from a small grammar, then roughened: names in mixed case,
// raw code bytes, stray letters and blanks, broken parentheses, operators in
// a row, long texts.
class FormulaGenerator {
 public:
  explicit FormulaGenerator(uint64_t seed) : rng_(seed) {}

  std::string Next() {
    switch (Below(10)) {
      case 0:
      case 1:
      case 2:
        return Expression(4);
      case 3:
      case 4:
        return Mutate(Expression(4));
      case 5:
        return Soup(1 + Below(24));
      case 6:
        return Long();
      case 7:
        return Mutate(Mutate(Expression(3)));
      case 8:
        return Unbalanced();
      default:
        return Soup(1 + Below(6)) + Expression(2) + Soup(Below(4));
    }
  }

 private:
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }
  bool Chance(uint32_t percent) { return Below(100) < percent; }
  template <std::size_t K>
  const char* Pick(const std::array<const char*, K>& options) {
    return options[Below(K)];
  }

  std::string MixedCase(std::string word) {
    for (char& c : word)
      if (c >= 'A' && c <= 'Z' && Chance(50)) c = static_cast<char>(c - 'A' + 'a');
    return word;
  }

  std::string Number() {
    // Beside the usual ones, numerals on both sides of the edges of what a
    // recording holds as a whole number and a count of places (below 2^25,
    // at most 22 places).
    static constexpr std::array<const char*, 30> kNumbers = {"0",
                                                             "1",
                                                             "2",
                                                             "3",
                                                             "5",
                                                             "10",
                                                             "0.5",
                                                             ".5",
                                                             "5.",
                                                             ".",
                                                             "1.2.3",
                                                             "0.8",
                                                             "2.5",
                                                             "13",
                                                             "170",
                                                             "171",
                                                             "1E5",
                                                             "0.00000000001",
                                                             "0.0000000001",
                                                             "0.000000000001",
                                                             "1000",
                                                             "12345678901234567890",
                                                             "2147483648",
                                                             "1024",
                                                             "3.3554431",
                                                             "3.3554432",
                                                             "0.0000000000000000000001",
                                                             "0.00000000000000000000001",
                                                             "00000000000000000000000007",
                                                             "0.3"};
    if (Chance(20)) {
      std::string digits;
      const uint32_t n = 1 + Below(20);
      for (uint32_t i = 0; i < n; ++i) digits += static_cast<char>('0' + Below(10));
      if (Chance(50)) digits.insert(Below(static_cast<uint32_t>(digits.size()) + 1), ".");
      return digits;
    }
    return Pick(kNumbers);
  }

  std::string Atom() {
    static constexpr std::array<const char*, 14> kAtoms = {"R", "S", "X",  "Y", "Z",  "T", "J",
                                                           "C", "N", "PI", "P", "PX", "E", "2X"};
    if (Chance(45)) return Number();
    return MixedCase(Pick(kAtoms));
  }

  std::string FunctionName() {
    static constexpr std::array<const char*, 16> kNames = {
        "SIN", "COS",    "EXP",    "LN", "ARCTAN", "TAN",  "SQR", "SQRT",
        "ABS", "ARCSIN", "ARCCOS", "F",  "COT",    "ABSS", "A",   "L"};
    if (Chance(12)) return std::string(1, static_cast<char>(199 + Below(13)));  // a raw code
    return MixedCase(Pick(kNames));
  }

  std::string Operator() {
    static constexpr std::array<const char*, 5> kOperators = {"+", "-", "*", "/", "^"};
    return Pick(kOperators);
  }

  // Depth is bounded by the caller, so the recursion is too.
  std::string Expression(int depth) {
    if (depth <= 0 || Chance(30)) {
      std::string atom = Atom();
      if (Chance(10)) atom = "-" + atom;
      return atom;
    }
    switch (Below(5)) {
      case 0:
        return "(" + Expression(depth - 1) + ")";
      case 1: {
        std::string call = FunctionName();
        if (Chance(75))
          call += "(" + Expression(depth - 1) + ")";
        else
          call += Atom();
        return call;
      }
      case 2:
        return "-" + Expression(depth - 1);
      default: {
        std::string e = Expression(depth - 1);
        const uint32_t terms = 1 + Below(3);
        for (uint32_t i = 0; i < terms; ++i) e += Operator() + Expression(depth - 1);
        return e;
      }
    }
  }

  char RandomChar() {
    static constexpr std::array<const char*, 1> kAlphabet = {
        "()()()+-*/^^..0123456789RSXYZTJCNPEIAFLOQBDGHKMUVW rsxpiea  \t"};
    if (Chance(8)) return static_cast<char>(Below(256));
    if (Chance(8)) return static_cast<char>(199 + Below(13));
    const std::string_view alphabet = kAlphabet[0];
    return alphabet[Below(static_cast<uint32_t>(alphabet.size()))];
  }

  std::string Soup(uint32_t n) {
    std::string text;
    for (uint32_t i = 0; i < n; ++i) {
      if (Chance(30))
        text += FunctionName();
      else if (Chance(30))
        text += Atom();
      else
        text += RandomChar();
    }
    return text;
  }

  std::string Mutate(std::string text) {
    const uint32_t edits = 1 + Below(3);
    for (uint32_t i = 0; i < edits; ++i) {
      const std::size_t at = Below(static_cast<uint32_t>(text.size()) + 1);
      switch (Below(5)) {
        case 0:
          text.insert(at, 1, RandomChar());
          break;
        case 1:
          if (at < text.size()) text.erase(at, 1);
          break;
        case 2:
          if (at < text.size()) text[at] = RandomChar();
          break;
        case 3:
          text.insert(at, Operator() + Operator());
          break;
        default:
          text.insert(at, Chance(50) ? "(" : ")");
          break;
      }
    }
    return text;
  }

  std::string Unbalanced() {
    std::string text = Expression(3);
    const uint32_t extra = 1 + Below(4);
    for (uint32_t i = 0; i < extra; ++i) {
      const std::size_t at = Below(static_cast<uint32_t>(text.size()) + 1);
      text.insert(at, Chance(50) ? "(" : ")");
    }
    return text;
  }

  // More than 300 characters: long sums, deep nests, or many joined pieces.
  std::string Long() {
    std::string text;
    switch (Below(3)) {
      case 0:
        while (text.size() <= 300) text += Atom() + Operator();
        text += Atom();
        break;
      case 1: {
        const uint32_t depth = 150 + Below(200);
        text = std::string(depth, '(') + Expression(2) + std::string(depth - Below(3), ')');
        break;
      }
      default:
        while (text.size() <= 300) text += Expression(3) + Operator();
        text += Expression(2);
        break;
    }
    return Chance(30) ? Mutate(text) : text;
  }

  std::mt19937_64 rng_;
};

// The formula with its bytes beyond ASCII written out, for a failure's trace.
std::string Printable(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u < 127) {
      out += c;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

std::string Describe(const EvalOutcome& o) {
  std::string text = "value bits " + std::to_string(std::bit_cast<uint64_t>(o.value)) + " (" +
                     std::to_string(o.value) + "), message \"" + Printable(o.message) + "\"";
  if (o.fault) text += std::string(", fault ") + FaultMessage(*o.fault);
  if (o.other_exception) text += ", another exception";
  return text;
}

struct Parameters {
  double r, s;
};

// The parameters every generated formula is evaluated at, in this order: the
// first evaluation of a text records it, the others replay the recording.
const Parameters kParameters[] = {
    {0.0, 0.0},
    {0.7, 0.3},
    {-1.25, 4.0},
    {1.0, -1.0},
    {-0.0, 2.5},
    {1e-10, 1e-12},
    {std::nextafter(1e-10, 0.0), std::nextafter(1e-12, 1.0)},
    {1e200, -1e-300},
    {1.7e308, 0.5},
    {3.0, -2.0},
};

// What a run of comparisons saw.
struct Tally {
  long long agreements = 0;
  long long beyond_reach = 0;  // a whole exponent past the reference's Power
  int differences = 0;
};

// Compares one evaluation of formula at p; a difference is reported.
template <class Evaluator>
void Compare(Evaluator& form, ReferenceEvaluator& reference, const std::string& formula,
             const Parameters& p, Tally& tally) {
  const EvalOutcome fast = RunEvaluator(form, formula, p.r, p.s);
  const EvalOutcome slow = RunEvaluator(reference, formula, p.r, p.s);
  if (slow.beyond_reach) {
    ++tally.beyond_reach;
  } else if (SameOutcome(fast, slow)) {
    ++tally.agreements;
  } else {
    ++tally.differences;
    ADD_FAILURE() << "formula \"" << Printable(formula) << "\" at R=" << p.r << " S=" << p.s
                  << "\n  evaluator: " << Describe(fast) << "\n  reference: " << Describe(slow);
  }
}

// The comparison must have covered the generator's output, not stopped early,
// and the inputs out of the reference's reach must stay a small minority.
void ExpectCovered(const Tally& tally, long long evaluations) {
  EXPECT_EQ(tally.differences, 0);
  EXPECT_EQ(tally.agreements + tally.beyond_reach, evaluations);
  EXPECT_LT(tally.beyond_reach * 100, evaluations);
}

TEST(EvaluatorDiff, GeneratedFormulasAgreeWithTheReference) {
  FormulaGenerator generator(0x5eed'2024'0bad'f00dULL);
  TCalculForm form;
  FormulaOfADrawing drawing;  // its text changes with every formula
  ReferenceEvaluator reference;
  Tally tally, drawing_tally;
  for (int i = 0; i < 30000 && tally.differences + drawing_tally.differences < 20; ++i) {
    const std::string formula = generator.Next();
    for (const Parameters& p : kParameters) {
      Compare(form, reference, formula, p, tally);
      Compare(drawing, reference, formula, p, drawing_tally);
    }
  }
  ExpectCovered(tally, 30000LL * static_cast<long long>(std::size(kParameters)));
  ExpectCovered(drawing_tally, 30000LL * static_cast<long long>(std::size(kParameters)));
}

// Three formulas in turn at every parameter pair, as the mesh evaluates a
// corner: each text keeps its own recording while the others are replayed.
TEST(EvaluatorDiff, ThreeFormulasInTurnAgreeWithTheReference) {
  FormulaGenerator generator(0x7a1e'55ed'c0de'0003ULL);
  TCalculForm form;
  FormulaOfADrawing drawing[3];  // one for each of the three, as a drawing keeps them
  ReferenceEvaluator reference;
  Tally tally, drawing_tally;
  for (int i = 0; i < 4000 && tally.differences + drawing_tally.differences < 20; ++i) {
    const std::string formulas[3] = {generator.Next(), generator.Next(), generator.Next()};
    for (const Parameters& p : kParameters)
      for (int k = 0; k < 3; ++k) {
        Compare(form, reference, formulas[k], p, tally);
        Compare(drawing[k], reference, formulas[k], p, drawing_tally);
      }
  }
  ExpectCovered(tally, 4000LL * 3 * static_cast<long long>(std::size(kParameters)));
  ExpectCovered(drawing_tally, 4000LL * 3 * static_cast<long long>(std::size(kParameters)));
}

// The first formulas are cases, the rest generated from seed: each of the
// first count evaluated at every pair of runs in order, by a form, as a
// drawing's formula and as a mesh worker's, against the reference.
void CompareRuns(const std::vector<std::string>& cases, uint64_t seed, int count,
                 const std::vector<Parameters>& runs) {
  FormulaGenerator generator(seed);
  TCalculForm form;
  FormulaOfADrawing drawing;
  test::FormulaOfAMesh mesh;
  ReferenceEvaluator reference;
  Tally tally, drawing_tally, mesh_tally;
  long long evaluations = 0;
  for (int i = 0;
       i < count && tally.differences + drawing_tally.differences + mesh_tally.differences < 20;
       ++i) {
    const std::string formula =
        i < static_cast<int>(cases.size()) ? cases[static_cast<std::size_t>(i)] : generator.Next();
    for (const Parameters& p : runs) {
      Compare(form, reference, formula, p, tally);
      Compare(drawing, reference, formula, p, drawing_tally);
      Compare(mesh, reference, formula, p, mesh_tally);
      ++evaluations;
    }
  }
  ExpectCovered(tally, evaluations);
  ExpectCovered(drawing_tally, evaluations);
  ExpectCovered(mesh_tally, evaluations);
}

// Many parameter pairs at one R in a row, as a mesh evaluates the corners of
// a strip: a replay at the R of the one before does not work out again what
// depends on R alone. The S's make the parts with S give messages and
// faults between evaluations without them, and an R's parts fail at some
// R's, so that a replay that stops early, or faults, comes before one that
// takes what the R before left; the texts mix parts of R alone, of S alone
// and of both.
TEST(EvaluatorDiff, RunsAtOneRAgreeWithTheReference) {
  const double rs[] = {0.7, 0.7, -1.25, 0.0, 0.0, 1e200, 3.0, 3.0, -0.0};
  const double ss[] = {0.3, 0.0, -1.0, 2.5, 1e300, 1e-13, -0.0, 4.0};
  std::vector<Parameters> runs;
  for (const double r : rs)
    for (const double s : ss) runs.push_back({r, s});
  CompareRuns({"SIN(R)*(1+S)", "LN(R)+1/S", "SQRT(S)*EXP(R)", "1/S+LN(R)*COS(R)", "EXP(R*R)+S",
               "(R+S)*SIN(R)/S", "ARCSIN(R)+SQRT(S)+F!(R)", "SQR(R)*EXP(S)+TAN(R)", "LN(R)",
               "LN(S-R)*SIN(R)"},
              0x0e5a'1a57'0002'4a11ULL, 3000, runs);
}

// The strips of a mesh: every strip runs S through the same values, so a
// replay at an S met before does not work out again what depends on S alone.
// More S's than the evaluator keeps, so that a kept S gives way to another;
// S's at which the parts of S alone give a message or a fault, and parts of
// both that fail at some R's only, so that a replay that stops early keeps
// nothing; each strip's R's in a row, some strips at the R of the one before.
TEST(EvaluatorDiff, StripsOverManySAgreeWithTheReference) {
  std::vector<double> ss;
  for (int i = 0; i < 1500; ++i) ss.push_back(-1.0 + i * (4.0 / 1500));
  ss[700] = 0.0, ss[701] = -0.0, ss[702] = 1e-13, ss[703] = 1e300, ss[704] = -1e300;
  std::vector<Parameters> runs;
  for (const double r : {0.7, 0.7, -1.25, 1e200, 0.0, 3.0})
    for (const double s : ss) runs.push_back({r, s});
  CompareRuns({"SIN(R)*(1+S)", "0.8*R+2*SIN(S)+2", "(6+2.5*COS(S))*COS(R)", "LN(S)*R",
               "1/S+SQRT(S)*EXP(R)", "EXP(S)*LN(R)+S", "(R+S)/(S-R)", "SQR(S)*F!(S+2)*R",
               "ARCCOS(S)-R*TAN(S)", "LN(S-R)+COS(S)*R*S"},
              0x5712'1b50'0ee5'0022ULL, 20, runs);
}

// Texts with parts that name neither R nor S, which the recording works out
// once: parts that succeed, and parts that fail (a message or a fault) before,
// after or among parts with R and S, so that the failure must come at its
// place in every evaluation, after whatever comes before it.
TEST(EvaluatorDiff, PartsWithoutRAndSAgreeWithTheReference) {
  const std::string cases[] = {
      "2*3*R",
      "SIN(2)+COS(R)",
      "SIN(PI)*R",
      "X+Y*R-Z/N+T^J+C",
      "-(2^10)+R",
      "F!(5)*S",
      // A part's value takes the place of an operand: of a number, never of
      // PI, the slot value or a letter, which other parts read too.
      "PI*2*R+PI",
      "X+3+R*X",
      "(2+PI)*(3+X)*R-PI^2",
      "SIN(PI)+(1+1)*(1+1)*R+EXP(PI)",
      // Messages of parts without R and S.
      "R+LN(0)",
      "LN(0)+R",
      "LN(0)+SQRT(R)",
      "SQRT(R)+LN(0)",
      "SQRT(R)*(1/0)",
      "(1/0)*SQRT(R)",
      "LN(R)+ARCSIN(2)",
      "ARCCOS(-2)^R",
      "F!(0.5)+R",
      "R/X",
      "LN(X)*R",
      "1/(2-2)+R",
      "SQRT(-1)+LN(-1)+R",
      "ARCSIN(R)+ARCSIN(2)+ARCCOS(2)",
      // Faults of parts without R and S.
      "EXP(1000)+R",
      "R+EXP(1000)",
      "LN(R)+EXP(1000)",
      "EXP(1000)+LN(R)",
      "SQRT(R)*10^400",
      "0^(-1)*R",
      "R*0^(-1)",
      "F!(171)+SQRT(R)",
      "F!(2147483648)+R",
      "SQR(1E200)+LN(R)",
      "(R/0)+EXP(1000)",
      "EXP(1000)*(R/0)",
      "LN(R)+EXP(1000)+LN(0)",
      "LN(0)+EXP(1000)",
      "EXP(1000)+LN(0)",
      // Failing parts in a malformed text, and malformed texts of constants.
      "LN(0)+(R",
      "(EXP(1000)+R",
      "R)+LN(0)",
      "2+3)",
      "(2*3",
      "LN(0) R",
  };
  TCalculForm form;
  FormulaOfADrawing drawing;
  ReferenceEvaluator reference;
  Tally tally, drawing_tally;
  for (const std::string& formula : cases)
    for (const Parameters& p : kParameters) {
      Compare(form, reference, formula, p, tally);
      Compare(drawing, reference, formula, p, drawing_tally);
    }
  // The 10 kB text of 625 constant powers, which took minutes to draw while
  // every corner worked them out anew; the reference takes long on it, so at
  // two parameter pairs only.
  std::string powers;
  for (int i = 0; i < 624; ++i) powers += "0.9999999^65536+";
  powers += "0.9999999^65536";
  for (const std::string& formula : {powers, powers + "*R"})
    for (const Parameters& p : {kParameters[1], kParameters[2]}) {
      Compare(form, reference, formula, p, tally);
      Compare(drawing, reference, formula, p, drawing_tally);
    }
  const long long evaluations =
      static_cast<long long>(std::size(cases)) * static_cast<long long>(std::size(kParameters)) + 4;
  ExpectCovered(tally, evaluations);
  ExpectCovered(drawing_tally, evaluations);
  // The failures above are of every kind: a constant part's message at some
  // parameters, its fault at others, and an earlier part's message first.
  TCalculForm check;
  EXPECT_EQ(test::RunEvaluator(check, "LN(R)+EXP(1000)", -1, 0).message,
            ReferenceEvaluator::kMsgLog);
  EXPECT_EQ(test::RunEvaluator(check, "LN(R)+EXP(1000)", 1, 0).fault, FaultKind::Overflow);
  EXPECT_EQ(test::RunEvaluator(check, "SQRT(R)+LN(0)", -1, 0).message,
            ReferenceEvaluator::kMsgSqrt);
  EXPECT_EQ(test::RunEvaluator(check, "SQRT(R)+LN(0)", 1, 0).message, ReferenceEvaluator::kMsgLog);
}

// Numbers that the recording refers to by their codes until its registers
// are made, one register for all the references to a code that its small
// table finds: more distinct numbers than the table holds, each twice and
// beside R so that none is worked out, with numbers that have no code among
// them; and texts whose value is a number.
TEST(EvaluatorDiff, NumbersByTheirCodesAgreeWithTheReference) {
  std::string many;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 1500; ++i)
      many += "R*" + std::to_string(i) + (i % 3 == 0 ? "" : "." + std::to_string(i % 7)) +
              (i % 100 == 0 ? "+S*123456789.5+" : "+");
  many += "0.0000000000000000000001";
  TCalculForm form;
  FormulaOfADrawing drawing;
  ReferenceEvaluator reference;
  Tally tally, drawing_tally;
  for (const std::string& formula : {many, std::string("2"), std::string("(0.5)"),
                                     std::string("123456789.25"), std::string("((.1))")})
    for (const Parameters& p : {kParameters[1], kParameters[2]}) {
      Compare(form, reference, formula, p, tally);
      Compare(drawing, reference, formula, p, drawing_tally);
    }
  ExpectCovered(tally, 10);
  ExpectCovered(drawing_tally, 10);
}

// The reference itself on the worked example and a few readings, so that an
// agreement of the two is not an agreement on a wrong answer.
TEST(EvaluatorDiff, ReferenceOnKnownFormulas) {
  ReferenceEvaluator reference;
  const struct {
    const char* formula;
    double r, s, value;
    const char* message;
  } cases[] = {
      {"0.8*r+2*sin(s)+2", 0.7, 0.3, 0.8 * 0.7 + 2 * std::sin(0.3) + 2, ""},
      {"2^3^2", 0, 0, 64, ""},
      {"8/4/2", 0, 0, 1, ""},
      {"-2^2", 0, 0, -4, ""},
      {"S+N", 0, 5, std::sin(1e-20), ""},
      {"", 0, 0, 1e-20, ""},
      {"LN(0)+(1/0)", 0, 0, FailureValue, ReferenceEvaluator::kMsgDivision},
      {"LN(0)+SQRT(-1)", 0, 0, FailureValue, ReferenceEvaluator::kMsgLog},
      {"LN(0.0000000001)", 0, 0, std::log(1e-10), ""},
      {"1/0.000000000001", 0, 0, FailureValue, ReferenceEvaluator::kMsgDivision},
      {"R)", 0, 0, FailureValue, ReferenceEvaluator::kMsgMalformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    const EvalOutcome out = RunEvaluator(reference, c.formula, c.r, c.s);
    EXPECT_FALSE(out.fault.has_value());
    EXPECT_EQ(out.value, c.value);
    EXPECT_EQ(out.message, c.message);
  }
  EXPECT_EQ(ReferenceEvaluator::EncodeFunctions("(SLXNF5)"), "(\xC8\xD3)");
  const EvalOutcome fault = RunEvaluator(reference, "0^(-1)", 0, 0);
  EXPECT_EQ(fault.fault, FaultKind::DivisionByZero);
  EXPECT_EQ(fault.value, -12345.0);  // no value written
}

}  // namespace
}  // namespace quorvane
