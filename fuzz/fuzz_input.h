// The layout the evaluator's fuzz targets share: the first 16 bytes are R and
// S (non-finite ones become 0), the rest is the formula.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quorvane::fuzz {

struct FormulaInput {
  double r = 0.0, s = 0.0;
  std::string_view formula;
};

inline FormulaInput SplitFormulaInput(const uint8_t* data, size_t size) {
  FormulaInput in;
  if (size < 16) return in;
  std::memcpy(&in.r, data, sizeof in.r);
  std::memcpy(&in.s, data + 8, sizeof in.s);
  if (!std::isfinite(in.r)) in.r = 0.0;
  if (!std::isfinite(in.s)) in.s = 0.0;
  in.formula = std::string_view(reinterpret_cast<const char*>(data + 16), size - 16);
  return in;
}

}  // namespace quorvane::fuzz
