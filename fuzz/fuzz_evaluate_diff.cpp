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

namespace {

double Finite(double x) { return std::isfinite(x) ? x : 0.0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quorvane::TCalculForm form;  // reused, as the mesh reuses CalculForm
  quorvane::test::ReferenceEvaluator reference;
  double r = 0.0;
  double s = 0.0;
  if (size >= 16) {
    std::memcpy(&r, data, sizeof r);
    std::memcpy(&s, data + 8, sizeof s);
    data += 16;
    size -= 16;
  } else {
    size = 0;
  }
  r = Finite(r);
  s = Finite(s);
  const std::string_view formula(reinterpret_cast<const char*>(data), size);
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
