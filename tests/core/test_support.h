// Shared helpers of the core tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime.h"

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

inline constexpr const char* kOverflow = "Floating point overflow";
inline constexpr const char* kDivZero = "Floating point division by zero";
inline constexpr const char* kInvalid = "Invalid floating point operation";

}  // namespace quorvane::test

#include <cstdint>
#include <string>
#include <vector>

#include "calcul.h"
#include "draw3d.h"
#include "facets.h"
#include "roads.h"
#include "settings.h"

namespace quorvane::test {

// A view window that records what the drawing asked of it; the pause is
// recorded, never waited.
class RecordingWindow : public IViewWindow {
 public:
  void Show() override { calls.push_back("show"); }
  void Repaint() override {
    calls.push_back("repaint");
    if (on_repaint) on_repaint();
  }
  void Pause(int32_t ms) override { calls.push_back("pause " + std::to_string(ms)); }
  std::vector<std::string> calls;
  std::function<void()> on_repaint;
};

// Fresh long-lived objects, the picture sized as the program sizes it.
struct Fixture {
  Fixture() { draw3d.SetPictureSize(500, 600); }
  TDraw3D draw3d;
  TCalculForm calcul;
  TFacetStore facets;
  TDrawing drawing{draw3d, calcul, facets};
  RecordingWindow window;
  void Redraw(const TPanelTexts& panel = {}) { Plocha(panel, drawing, window); }
  void BuildUp(const TPanelTexts& panel = {}) { Sroubuj(panel, drawing, window); }
};

}  // namespace quorvane::test
