// Arbitrary formula bytes and R and S into both the evaluator and the literal
// reference of tests/support/reference_evaluator.h. The first 16 bytes are R and
// S (non-finite ones become 0), the rest is the formula. The formula is
// evaluated at (R, S), then at (S, R) and at (R + 0.5, -S): the first
// evaluation of a text records it, the others replay the recording. Any
// difference in the value's bits, the message's bytes or the fault is a
// finding; an input whose whole exponent lies past the reference's Power is
// not compared. Both the form's evaluation and a drawing's (a TFormula that
// takes each new text) are compared.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/evaluator/calcul.h"
#include "fuzz_input.h"
#include "support/reference_evaluator.h"

namespace {

template <class Evaluator>
void Compare(Evaluator& form, std::string_view formula, double r, double s) {
  quorvane::test::ReferenceEvaluator reference;
  const auto fast = quorvane::test::RunEvaluator(form, formula, r, s);
  const auto slow = quorvane::test::RunEvaluator(reference, formula, r, s);
  if (slow.beyond_reach) return;
  if (!quorvane::test::SameOutcome(fast, slow)) {
    std::fprintf(stderr, "at R=%a S=%a: evaluator %a \"%s\" %d | reference %a \"%s\" %d\n", r, s,
                 fast.value, fast.message.c_str(), fast.fault ? static_cast<int>(*fast.fault) : -1,
                 slow.value, slow.message.c_str(), slow.fault ? static_cast<int>(*slow.fault) : -1);
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quorvane::TCalculForm form;  // reused, as the mesh reuses CalculForm
  // And as a drawing evaluates, with a recording that takes each new text.
  static quorvane::test::FormulaOfADrawing drawing;
  const quorvane::fuzz::FormulaInput in = quorvane::fuzz::SplitFormulaInput(data, size);
  const double r3 = in.r + 0.5;  // finite: R is finite and at most the largest Double
  const double at[3][2] = {{in.r, in.s}, {in.s, in.r}, {std::isfinite(r3) ? r3 : 0.0, -in.s}};
  for (const auto& p : at) {
    Compare(form, in.formula, p[0], p[1]);
    Compare(drawing, in.formula, p[0], p[1]);
  }
  return 0;
}
