// Deeply nested formulas: one group per nesting level, each reduced while the
// text behind it waits. Shapes that stress the edges of a group (operators
// behind its ")", empty groups that take the character behind them, a unary
// minus at every level, a missing or extra parenthesis) against the literal
// reference, and 20,000-character texts against their known values.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/evaluator/calcul.h"
#include "support/reference_evaluator.h"

namespace quorvane {
namespace {

using test::RunEvaluator;

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// depth "(" around the default x formula, closed by depth ")".
std::string NestedDefault(std::size_t depth) {
  return std::string(depth, '(') + "sin(r)*(1+s)" + std::string(depth, ')');
}

// r wrapped depth times in "(" ... "*0.5+s)", so that an operator and an
// operand follow every ")" but the innermost.
std::string NestedHalving(std::size_t depth) {
  std::string text = "r";
  for (std::size_t i = 0; i < depth; ++i) text = "(" + text + "*0.5+s)";
  return text;
}

// The evaluator and the literal reference agree on the formula at two
// points: the same bits of the value, the same message, the same fault.
void ExpectAgreement(TCalculForm& form, test::ReferenceEvaluator& reference,
                     const std::string& formula) {
  for (const double r : {0.7, -1.5}) {
    const auto fast = RunEvaluator(form, formula, r, 0.3);
    const auto slow = RunEvaluator(reference, formula, r, 0.3);
    EXPECT_EQ(std::bit_cast<uint64_t>(fast.value), std::bit_cast<uint64_t>(slow.value));
    EXPECT_EQ(fast.message, slow.message);
    EXPECT_EQ(fast.fault, slow.fault);
    EXPECT_FALSE(fast.other_exception);
  }
}

TEST(DeepNesting, AgreesWithTheReference) {
  const struct {
    const char* shape;
    std::string formula;
  } cases[] = {
      {"nested default formula", NestedDefault(600)},
      {"operators behind every group", NestedHalving(300)},
      {"empty groups only", std::string(500, '(') + std::string(500, ')')},
      {"empty groups, one extra )", std::string(500, '(') + std::string(501, ')')},
      {"unary minus at every level", Repeat("(-", 400) + "r" + std::string(400, ')')},
      {"a group that is only a unary minus", Repeat("(-", 300) + std::string(300, ')')},
      {"an operator at each group's end", std::string(500, '(') + "r+" + Repeat(")+", 500)},
      {"an operator at each group's start", Repeat("(*", 500) + "r" + std::string(500, ')')},
      {"one ) short", Repeat("(sin", 300) + "(r" + std::string(300, ')')},
      {"blanks inside every group", Repeat("( r ", 300) + std::string(300, ')')},
      {"functions and powers at every level", Repeat("sqr(2^", 300) + "s" + std::string(300, ')')},
      {"a domain error deep inside", std::string(500, '(') + "ln(0)" + std::string(500, ')')},
  };
  TCalculForm form;
  test::ReferenceEvaluator reference;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    ExpectAgreement(form, reference, c.formula);
  }
}

// Blocks S^(b+1) N^b for b from top down to 1, then A: every scan of the
// function pass leaves one more S to be coded by the next.
std::string FallingNameBlocks(int top) {
  std::string text;
  for (int b = top; b >= 1; --b) text += std::string(b + 1, 'S') + std::string(b, 'N');
  return text + "A";
}

// Shapes whose cost once grew faster than their length: groups that do not
// shrink (an unclosed run with a long tail, blanks), name runs that the
// function pass scans again and again, long flat texts.
TEST(DeepNesting, ShapesOfEveryKindAgreeWithTheReference) {
  const struct {
    const char* shape;
    std::string formula;
  } cases[] = {
      {"unclosed ( run, a tail of blanks", std::string(1500, '(') + "r" + std::string(1500, ' ')},
      {"( run, blanks, then closed",
       std::string(800, '(') + "r" + std::string(800, ' ') + std::string(800, ')')},
      {"( run, a tail of letters and operators", std::string(700, '(') + "r" + Repeat("Q+", 700)},
      {"falling S and N blocks, then A", FallingNameBlocks(40)},
      {"falling S and N blocks inside a formula", "r*(" + FallingNameBlocks(30) + ")+s"},
      {"an S run before an N", std::string(2000, 'S') + "N(r)"},
      {"an S run before N runs", Repeat("SSSN", 500) + "(s)"},
      {"names in a row", Repeat("SIN", 600) + "(r)"},
      {"A runs", std::string(1500, 'A') + "X"},
      {"blank groups", Repeat("( r ) ", 400)},
      {"a long sum", Repeat("r+", 1500) + "s"},
      {"letters side by side", Repeat("XY", 1500)},
      {"minus signs", Repeat("(-", 300) + Repeat("-r)", 300)},
  };
  TCalculForm form;
  test::ReferenceEvaluator reference;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    EXPECT_EQ(TCalculForm::EncodeFunctions("(" + c.formula + ")"),
              test::ReferenceEvaluator::EncodeFunctions("(" + c.formula + ")"));
    ExpectAgreement(form, reference, c.formula);
  }
}

TEST(DeepNesting, TwentyThousandCharactersGiveTheFlatValue) {
  const double r = 0.7;
  const double s = 0.3;
  double halving = r;
  for (int i = 0; i < 2500; ++i) halving = halving * 0.5 + s;
  const struct {
    const char* shape;
    std::string formula;
    double value;
  } cases[] = {
      {"nested default formula", NestedDefault(9994), std::sin(r) * (1 + s)},
      {"operators behind every group", NestedHalving(2500), halving},
      {"unary minus at every level", Repeat("(-", 6700) + "r" + std::string(6700, ')'), r},
  };
  TCalculForm form;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    ASSERT_GE(c.formula.size(), 20000u);
    const auto out = RunEvaluator(form, c.formula, r, s);
    EXPECT_FALSE(out.fault.has_value());
    EXPECT_EQ(out.message, "");
    EXPECT_EQ(std::bit_cast<uint64_t>(out.value), std::bit_cast<uint64_t>(c.value));
  }
}

}  // namespace
}  // namespace quorvane
