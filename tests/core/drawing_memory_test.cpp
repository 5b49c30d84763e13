// A fine drawing whose allocations fail from some point on, on any thread:
// the failure reaches the caller as std::bad_alloc (never a crash, nor an
// exception left to end the program on a worker), the picture is left
// cleared rather than half painted, and the same drawing object then draws
// exactly what a fresh one draws. This file replaces operator new (so that
// every allocation from the n-th on can be made to fail), and is therefore an
// executable of its own.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/drawing.h"
#include "core/fine_options.h"
#include "core/panel_fields.h"
#include "core/picture.h"
#include "support/failing_new.h"
#include "support/recording_window.h"

namespace {

// The allocations made so far, on every thread, and the first of them to
// fail; negative: none fails.
std::atomic<long long> made_allocations{0};
std::atomic<long long> failing_from{-1};

}  // namespace

bool AllocationFails(std::size_t) {
  const long long made = made_allocations.fetch_add(1, std::memory_order_relaxed);
  const long long from = failing_from.load(std::memory_order_relaxed);
  return from >= 0 && made >= from;
}

namespace quorvane {
namespace {

// What a drawing leaves that anyone reads.
struct TOutcome {
  std::vector<uint8_t> Picture;
  std::array<int64_t, 7> Stats;
  std::optional<std::string> Fault;
  bool operator==(const TOutcome&) const = default;
};

TOutcome Outcome(const TDrawing& d) {
  const std::span<const uint8_t> bytes = d.Picture().Bytes();
  const TDrawStats& s = d.Stats();
  return {{bytes.begin(), bytes.end()},
          {s.Frames, s.Repaints, s.Strips, s.Sorts, s.Paintings, s.Triangles, s.Filled},
          d.Fault()};
}

// Whether every pixel is the colour.
bool AllOf(const TPicture& p, TRgb colour) {
  for (int32_t y = 0; y < p.Height(); ++y)
    for (int32_t x = 0; x < p.Width(); ++x)
      if (!(p.Pixel(x, y) == colour)) return false;
  return true;
}

TPanelTexts Panel(const char* alpha) {
  TPanelTexts p;
  p.SpinEditAlfa = alpha;
  return p;
}

// Draws with every allocation from the from-th of the drawing on failing;
// returns whether the drawing ran out of memory.
bool DrawFailingFrom(TDrawing& d, test::RecordingWindow& window, const TPanelTexts& panel,
                     long long from) {
  failing_from.store(made_allocations.load() + from);
  bool failed = false;
  try {
    d.Plocha(panel, window);
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  failing_from.store(-1);
  return failed;
}

// A grid whose mesh, look and painting share their work between two threads
// and whose sort leaves the facets where they stand (from 16,384 facets),
// in chunks that the painting fills while it works out the next, with a
// depth per pixel, the smooth look by z, and a background of the drawing's
// own, without the ribbon (whose large triangles the drawing before would
// have made room for). An allocation is
// the first to fail: each in turn in a view change, which takes the kept
// mesh and its look, and in a change of the palette, which takes the kept
// mesh and works the look out afresh; every eighth in a fresh drawing,
// whose first allocations are mostly its formulas' (tested on their own).
// After each failure the picture is the cleared one, and the next drawing
// draws what a fresh drawing draws.
TEST(DrawingOutOfMemory, AnAllocationFailingEndsTheDrawingAndLeavesItSound) {
  TFineOptions o;
  o.GridR = 130;
  o.GridS = 130;
  o.Depth = TDepthMode::Pixel;
  o.Shading = TShading::Smooth;
  o.ColourBy = TColourBy::Z;
  o.Threads = 2;
  o.Background = TRgb{12, 34, 56};
  o.Axis = false;
  TFineOptions magma = o;
  magma.Palette = TPalette::Magma;
  // The drawing before the view change runs on one thread, so that the
  // second worker's room is first made in the change.
  TFineOptions one_thread = o;
  one_thread.Threads = 1;
  const TPanelTexts first = Panel("30"), second = Panel("45");
  struct TCase {
    const char* what;
    std::optional<TFineOptions> before;  // the drawing before, if any
    TFineOptions options;
    TPanelTexts panel;
    long long step;
  };
  const TCase cases[] = {
      {"a view change", one_thread, o, second, 1},
      {"a change of the palette", o, magma, first, 1},
      {"a fresh drawing", {}, o, second, 8},
  };
  const auto make = [&] {
    auto d = std::make_unique<TDrawing>();
    d->SetFineOptions(o);
    d->SetPictureSize(200, 150);
    return d;
  };
  test::RecordingWindow window;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TOutcome want = [&] {
      const auto d = make();
      d->SetFineOptions(c.options);
      d->Plocha(c.panel, window);
      EXPECT_FALSE(AllOf(d->Picture(), *o.Background)) << "the surface is not in the picture";
      return Outcome(*d);
    }();
    int failures = 0;
    for (long long from = 0;; from += c.step) {
      SCOPED_TRACE("allocations from " + std::to_string(from) + " on fail");
      const auto d = make();
      if (c.before) {
        d->SetFineOptions(*c.before);
        d->Plocha(first, window);
      }
      d->SetFineOptions(c.options);
      if (!DrawFailingFrom(*d, window, c.panel, from)) {
        ASSERT_EQ(Outcome(*d), want);
        break;
      }
      ++failures;
      ASSERT_TRUE(AllOf(d->Picture(), *c.options.Background)) << "the picture is not cleared";
      d->Plocha(c.panel, window);
      ASSERT_EQ(Outcome(*d), want) << "the drawing after the failure differs from a fresh one";
    }
    // The drawing asks for memory at many points, on the workers too.
    EXPECT_GT(failures, 20);
  }
}

// A grid whose store finds no memory (under a limit of the address space)
// drops the store's facets, and so the kept mesh: a drawing at the kept
// mesh's grid after it draws what a fresh drawing draws, though the store's
// room is the kept mesh's again. Within a sanitizer's address space no such
// limit can be set.
TEST(DrawingOutOfMemory, AStoreWithoutRoomKeepsNoMesh) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer build needs all the address space";
#endif
  TFineOptions small;
  small.GridR = 200;
  small.GridS = 50;
  small.Depth = TDepthMode::Pixel;
  small.Threads = 2;
  TFineOptions largest = small;
  largest.GridR = 4095;
  largest.GridS = 1023;
  test::RecordingWindow window;
  const auto fresh = [&] {
    TDrawing d;
    d.SetFineOptions(small);
    d.Plocha(Panel("45"), window);
    return Outcome(d);
  };
  const TOutcome want = fresh();
  TDrawing d;
  d.SetFineOptions(small);
  d.Plocha(Panel("30"), window);
  // The address space in use now and 64 MB more: the largest grid's store
  // (hundreds of MB) does not fit, the designed one it falls back to does.
  std::size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  ASSERT_GT(pages, 0u);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
  rlimit limit = before;
  limit.rlim_cur =
      static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{64} << 20);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
  bool failed = false;
  d.SetFineOptions(largest);
  try {
    d.Plocha(Panel("30"), window);
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  ASSERT_EQ(setrlimit(RLIMIT_AS, &before), 0);
  ASSERT_TRUE(failed);
  d.SetFineOptions(small);
  d.Plocha(Panel("45"), window);
  EXPECT_FALSE(d.MeshWasKept());
  EXPECT_EQ(Outcome(d), want);
}

}  // namespace
}  // namespace quorvane
