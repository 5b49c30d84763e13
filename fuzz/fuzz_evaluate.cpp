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

#include "calcul.h"
#include "runtime.h"

namespace {

double Finite(double x) { return std::isfinite(x) ? x : 0.0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quorvane::TCalculForm form;  // reused, as the mesh reuses CalculForm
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
  form.R = Finite(r);
  form.S = Finite(s);
  const std::string_view formula(reinterpret_cast<const char*>(data), size);
  double value = 0.0;
  std::string message;
  try {
    form.Evaluate(formula, value, message);
  } catch (const quorvane::FloatFault&) {
    return 0;
  }
  if (!std::isfinite(value)) __builtin_trap();
  if (!message.empty() && value != quorvane::FailureValue) __builtin_trap();
  return 0;
}
