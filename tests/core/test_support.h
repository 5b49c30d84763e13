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
#include "support/held_facets.h"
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

}  // namespace quorvane::test
