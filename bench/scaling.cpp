// The evaluator's cost against the formula's length, for each shape of text
// whose cost once grew faster than its length, from a thousand to a million
// characters. BM_First/<shape>/<length> is a text's first evaluation (its
// preparation and reduction, recorded, then one replay): a fresh form each
// time. BM_Again/<shape>/<length> evaluates the same text again. The counter
// per_char (seconds per character) should stay flat along the lengths of a
// shape. BM_First also gives the memory of a recording per character of the
// text: peak_bytes, the most held at once while the text is recorded and
// evaluated, and kept_bytes, what the recording holds afterwards.
// BM_ToWindows1250/<text>/<length> converts a typed text (UTF-8) as a
// field's text is converted before it is evaluated, per_char per character.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "core/evaluator/calcul.h"
#include "core/text_encoding.h"

namespace {

// The bytes held through operator new, and the most held at once since
// ResetPeak; the benchmark runs on one thread.
struct TAllocations {
  std::size_t current = 0;
  std::size_t peak = 0;
  void Add(std::size_t n) {
    current += n;
    if (current > peak) peak = current;
  }
  void ResetPeak() { peak = current; }
};
TAllocations allocations;

}  // namespace

// Every block is counted at the size malloc gave it, on the way in and out.
// Neither is inlined, so that the compiler does not take a block that one
// gives and the other frees for a mismatch of malloc and delete.
[[gnu::noinline]] void* operator new(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  allocations.Add(malloc_usable_size(p));
  return p;
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  allocations.current -= malloc_usable_size(p);
  std::free(p);
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

std::string Repeat(const std::string& piece, std::size_t length) {
  std::string text;
  text.reserve(length + piece.size());
  while (text.size() < length) text += piece;
  return text;
}

// Blocks S^(b+1) N^b for b falling to 1, then A: each scan of the function
// pass leaves one more S for the next.
std::string FallingNameBlocks(std::size_t length) {
  std::size_t top = 1;
  while ((top + 2) * (top + 2) <= length) ++top;
  std::string text;
  for (std::size_t b = top; b >= 1; --b) text += std::string(b + 1, 'S') + std::string(b, 'N');
  return text + "A";
}

// The shapes, each made about length characters long.
std::string Shape(int shape, std::size_t length) {
  const std::size_t half = length / 2;
  switch (shape) {
    case 0:  // an unclosed "(" run, then a tail of blanks
      return std::string(half, '(') + "r" + std::string(half, ' ');
    case 1:
      return FallingNameBlocks(length);
    case 2:  // function names in a row
      return Repeat("SIN", length) + "(r)";
    case 3:  // groups with blanks in them
      return Repeat("( r ) ", length);
    case 4:  // a nest
      return std::string(half, '(') + "r" + std::string(half, ')');
    case 5:
      return Repeat("r+", length) + "s";
    case 6:  // the default formulas, summed
      return Repeat("sin(r)*(1+s)+cos(r)*(1+s)+0.8*r+2*sin(s)+2+", length) + "0";
    case 7:  // constant powers, worked out once when the text is recorded
      return Repeat("0.9999999^512*r+", length) + "0";
    case 8:  // a number in every fourth character, each held as its code while recording
      return Repeat("r*2+", length) + "0";
  }
  return {};
}

constexpr const char* kShapeNames[] = {"unclosed_run_blank_tail",
                                       "falling_S_N_blocks",
                                       "names_in_a_row",
                                       "blank_groups",
                                       "nest",
                                       "long_sum",
                                       "default_formulas",
                                       "constant_powers",
                                       "numbers_and_products"};

// Seconds per character of the text (printed as e.g. 25n for 25 ns).
void Report(benchmark::State& state, std::size_t length) {
  state.counters["per_char"] = benchmark::Counter(
      static_cast<double>(length),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetComplexityN(static_cast<int64_t>(length));
}

void BM_First(benchmark::State& state, int shape) {
  const std::string formula = Shape(shape, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    quorvane::TCalculForm form;
    form.R = 0.7;
    form.S = 0.3;
    benchmark::DoNotOptimize(form.Evaluate(formula));
  }
  Report(state, formula.size());
  // Once more, outside the timing, for the memory.
  const std::size_t before = allocations.current;
  allocations.ResetPeak();
  {
    quorvane::TCalculForm form;
    form.R = 0.7;
    form.S = 0.3;
    benchmark::DoNotOptimize(form.Evaluate(formula));
    const auto per_char = [&](std::size_t bytes) {
      return static_cast<double>(bytes - before) / static_cast<double>(formula.size());
    };
    state.counters["kept_bytes"] = per_char(allocations.current);
    state.counters["peak_bytes"] = per_char(allocations.peak);
  }
}

void BM_Again(benchmark::State& state, int shape) {
  const std::string formula = Shape(shape, static_cast<std::size_t>(state.range(0)));
  quorvane::TCalculForm form;
  form.R = 0.7;
  form.S = 0.3;
  form.Evaluate(formula);
  for (auto _ : state) {
    form.R += 1e-9;
    benchmark::DoNotOptimize(form.Evaluate(formula));
  }
  Report(state, formula.size());
}

// Typed texts (UTF-8) of about length characters: characters that
// Windows-1250 lacks (each becomes "?"), characters it has, and bytes that
// are no UTF-8 at all.
std::string TypedText(int text, std::size_t length, std::size_t& characters) {
  const char* piece = text == 0   ? "\xF0\x9F\x98\x80\xE4\xB8\xAD"  // an emoji, a CJK sign
                      : text == 1 ? "\xC4\x8D\xC5\x99r"             // "čřr"
                                  : "\xFF\xC4(\x80";                // invalid, cut short
  const std::size_t per_piece = text == 0 ? 2 : text == 1 ? 3 : 4;
  const std::string utf8 = Repeat(piece, length / per_piece * std::string_view(piece).size());
  characters = utf8.size() / std::string_view(piece).size() * per_piece;
  return utf8;
}

constexpr const char* kTextNames[] = {"lacking_in_windows_1250", "czech", "invalid_utf8"};

void BM_ToWindows1250(benchmark::State& state, int text) {
  std::size_t characters = 0;
  const std::string utf8 = TypedText(text, static_cast<std::size_t>(state.range(0)), characters);
  for (auto _ : state) benchmark::DoNotOptimize(quorvane::Utf8ToWindows1250(utf8));
  Report(state, characters);
}

void Register() {
  for (int text = 0; text < 3; ++text)
    benchmark::RegisterBenchmark((std::string("BM_ToWindows1250/") + kTextNames[text]).c_str(),
                                 BM_ToWindows1250, text)
        ->RangeMultiplier(10)
        ->Range(1000, 1000000)
        ->Unit(benchmark::kMicrosecond)
        ->Complexity(benchmark::oN);
  for (int shape = 0; shape < static_cast<int>(std::size(kShapeNames)); ++shape) {
    const std::string name = kShapeNames[shape];
    benchmark::RegisterBenchmark(("BM_First/" + name).c_str(), BM_First, shape)
        ->RangeMultiplier(10)
        ->Range(1000, 1000000)
        ->Unit(benchmark::kMicrosecond)
        ->Complexity(benchmark::oN);
    benchmark::RegisterBenchmark(("BM_Again/" + name).c_str(), BM_Again, shape)
        ->RangeMultiplier(10)
        ->Range(1000, 1000000)
        ->Unit(benchmark::kMicrosecond)
        ->Complexity(benchmark::oN);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
