// Arbitrary formula bytes and R and S into both the evaluator and the literal
// reference of tests/core/reference_evaluator.h. The first 16 bytes are R and
// S (non-finite ones become 0), the rest is the formula. Any difference in the
// value's bits, the message's bytes or the fault is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "../tests/core/reference_evaluator.h"
#include "calcul.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quorvane::TCalculForm form;  // reused, as the mesh reuses CalculForm
  quorvane::test::ReferenceEvaluator reference;
  const quorvane::fuzz::FormulaInput in = quorvane::fuzz::SplitFormulaInput(data, size);
  const double r = in.r, s = in.s;
  const std::string_view formula = in.formula;
  const auto fast = quorvane::test::RunEvaluator(form, formula, r, s);
  const auto slow = quorvane::test::RunEvaluator(reference, formula, r, s);
  if (!quorvane::test::SameOutcome(fast, slow)) {
    std::fprintf(stderr, "evaluator %a \"%s\" %d | reference %a \"%s\" %d\n", fast.value,
                 fast.message.c_str(), fast.fault ? static_cast<int>(*fast.fault) : -1, slow.value,
                 slow.message.c_str(), slow.fault ? static_cast<int>(*slow.fault) : -1);
    __builtin_trap();
  }
  return 0;
}
