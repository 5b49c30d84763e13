// Shared helpers of the core tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/checked.h"
#include "core/drawing.h"
#include "core/evaluator/calcul.h"
#include "core/facets.h"
#include "core/messages.h"
#include "core/settings.h"
#include "support/recording_window.h"

namespace quorvane::test {

// The message of the fault that f raises, or "" when it raises none.
inline std::string FaultOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const FloatFault& e) {
    return e.what();
  }
  return "";
}

// The message of an evaluation (Windows-1250), "" when it gives none.
inline std::string MessageText(const TEvaluation& e) {
  return e.Message != nullptr ? e.Message->Czech : "";
}

inline constexpr const char* kOverflow = "Floating point overflow";
inline constexpr const char* kDivZero = "Floating point division by zero";
inline constexpr const char* kInvalid = "Invalid floating point operation";

// A fresh drawing and a window that records what it is asked.
struct Fixture {
  TDrawing drawing;
  RecordingWindow window;
  void Redraw(const TPanelTexts& panel = {}) { drawing.Plocha(panel, window); }
  void BuildUp(const TPanelTexts& panel = {}) { drawing.Sroubuj(panel, window); }
};

// The facets a store holds, in their order.
inline std::vector<TFacet> HeldFacets(const TFacetStore& store) {
  std::vector<TFacet> held;
  for (const TFacet& f : store) held.push_back(f);
  return held;
}

// Whether two stores hold the same facets, byte for byte, in their order.
inline bool SameFacets(const TFacetStore& a, const TFacetStore& b) {
  const std::vector<TFacet> x = HeldFacets(a), y = HeldFacets(b);
  return x.size() == y.size() &&
         (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(TFacet)) == 0);
}

}  // namespace quorvane::test
