// A long session in one process: 2000 full redraws and 20 build-ups with
// random settings from a fixed seed, on the same long-lived objects as the
// program's. Faults are allowed (and counted); what must hold is that every
// drawing ends with a store within its capacity, and that the heap in use
// does not grow between the first and the last hundred redraws. In the
// sanitizer build LeakSanitizer checks what is left at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <random>
#include <string>

#include "core/test_support.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QV_SOAK_ASAN 1
#endif

#ifdef QV_SOAK_ASAN
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// GCC ships no header for it; the run-time library has it all the same.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif
#else
#include <malloc.h>
#endif

namespace quorvane {
namespace {

// Bytes of heap the process holds at the moment.
std::size_t HeapInUse() {
#ifdef QV_SOAK_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;  // small chunks and the mapped large ones
#endif
}

// Surfaces people draw, as x, y, z; a few fail on part of their domain (the
// logarithm, the root) and so put failure values into corners.
struct Surface {
  const char *x, *y, *z;
};
constexpr Surface kSurfaces[] = {
    {"sin(r)*(1+s)", "cos(r)*(1+s)", "0.8*r+2*sin(s)+2"},
    {"r*cos(s)", "r*sin(s)", "r*r/5"},
    {"5*cos(r)*cos(s)", "5*sin(r)*cos(s)", "5*sin(s)"},
    {"(4+cos(s))*cos(r)", "(4+cos(s))*sin(r)", "sin(s)"},
    {"r", "s", "sin(r)*cos(s)*3"},
    {"r", "s", "ln(r*r+s*s)"},
    {"r", "s", "sqrt(9-r*r-s*s)"},
    {"r", "s", "exp(r/4)-s^2/10"},
    {"r*s", "r-s", "abs(r)^0.5"},
    {"", "", ""},
};

// Random panel texts. The ranges are kept small (the grid is always 81 by
// 21 or less) and the picture is the program's; now and then a setting that
// faults: equal window edges, an eye inside the surface, an angle of 180.
class RandomPanel {
 public:
  explicit RandomPanel(uint32_t seed) : gen_(seed) {}

  TPanelTexts Next() {
    TPanelTexts p;
    const Surface& s = kSurfaces[Int(0, std::size(kSurfaces) - 1)];
    // Mostly one surface, sometimes formulas from different ones.
    p.EditRovX = s.x;
    p.EditRovY = Int(0, 9) == 0 ? kSurfaces[Int(0, std::size(kSurfaces) - 1)].y : s.y;
    p.EditRovZ = s.z;
    p.SpinEditAlfa = Angle();
    p.SpinEditBeta = Angle();
    const int r1 = Int(-8, 2);
    p.EditR1 = std::to_string(r1);
    p.EditR2 = std::to_string(r1 + Int(-1, 10)) + (Int(0, 1) ? ".5" : "");
    const int s1 = Int(-4, 1);
    p.EditS1 = std::to_string(s1);
    p.EditS2 = Int(0, 3) == 0 ? "6.28" : std::to_string(s1 + Int(-1, 7));
    p.EditD = Int(0, 19) == 0 ? "3" : std::to_string(Int(15, 90));
    p.EditAlfaLight = std::to_string(Int(-180, 360));
    p.EditBetaLight = std::to_string(Int(-90, 90));
    const int x1 = Int(-15, -3);
    p.EditX1 = std::to_string(x1);
    p.EditX2 = Int(0, 49) == 0 ? p.EditX1 : std::to_string(Int(3, 15));
    p.EditY1 = std::to_string(Int(-15, -3));
    p.EditY2 = std::to_string(Int(3, 15)) + ".00";
    return p;
  }

 private:
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen_); }
  std::string Angle() {
    switch (Int(0, 9)) {
      case 0:
        return std::to_string(Int(-400, 400));  // while the user types
      case 1:
        return Int(0, 1) ? "" : "4.5";  // counts as 0
      default:
        return std::to_string(5 * Int(0, 18));  // the spin buttons' values
    }
  }
  std::mt19937 gen_;
};

TEST(Soak, RedrawsAndBuildUpsDoNotGrowTheHeap) {
  constexpr int kRedraws = 2000, kBuildUps = 20, kWindow = 100;
  test::Fixture f;
  RandomPanel random(20240611u);
  std::map<std::string, int> faults;
  int drawn = 0;

  const auto draw = [&](bool build_up) {
    const TPanelTexts panel = random.Next();
    f.window.calls.clear();
    try {
      build_up ? f.BuildUp(panel) : f.Redraw(panel);
      ++drawn;
      EXPECT_GE(f.drawing.Stats().Repaints, 1);
    } catch (const FloatFault& e) {
      ++faults[e.what()];
    }
    ASSERT_GE(f.drawing.Facets().Size(), 0);
    ASSERT_LE(f.drawing.Facets().Size(), TFacetStore::Capacity);
  };

  std::size_t first_peak = 0, last_peak = 0;
  for (int i = 0; i < kRedraws; ++i) {
    // The build-ups are spread over the run, one after every hundredth redraw.
    if (i % (kRedraws / kBuildUps) == kRedraws / kBuildUps - 1) draw(true);
    draw(false);
    const std::size_t heap = HeapInUse();
    if (i < kWindow) first_peak = std::max(first_peak, heap);
    if (i >= kRedraws - kWindow) last_peak = std::max(last_peak, heap);
  }

  // The first hundred have seen every formula, so every buffer has had its
  // largest size; the slack is for the allocator's own bookkeeping.
  constexpr std::size_t kTolerance = 16 * 1024;
  EXPECT_LE(last_peak, first_peak + kTolerance)
      << "heap in use: " << first_peak << " bytes in the first hundred redraws, " << last_peak
      << " in the last";
  // Mostly real drawings, not a run of early faults.
  EXPECT_GT(drawn, (kRedraws + kBuildUps) / 2);
  for (const auto& [message, count] : faults)
    std::printf("fault \"%s\": %d\n", message.c_str(), count);
  std::printf(
      "drawn: %d of %d; heap in use at most %zu bytes in the first hundred redraws, %zu in the "
      "last\n",
      drawn, kRedraws + kBuildUps, first_peak, last_peak);
}

}  // namespace
}  // namespace quorvane
