// Arbitrary formula bytes and arbitrary R and S into Evaluate. The first 16
// bytes are R and S (non-finite ones become 0), the rest is the formula. The
// floating-point fault is the only exception the evaluator may let out; any
// other one, or a sanitizer report, is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/checked.h"
#include "core/evaluator/calcul.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quorvane::TCalculForm form;  // reused, as the mesh reuses CalculForm
  const quorvane::fuzz::FormulaInput in = quorvane::fuzz::SplitFormulaInput(data, size);
  form.R = in.r;
  form.S = in.s;
  const std::string_view formula = in.formula;
  quorvane::TEvaluation e{};
  try {
    e = form.Evaluate(formula);
  } catch (const quorvane::FloatFault&) {
    return 0;
  }
  if (!std::isfinite(e.Value)) __builtin_trap();
  if (e.Message != nullptr && e.Value != quorvane::FailureValue) __builtin_trap();
  return 0;
}
