// The evaluator's cost against the formula's length, for each shape of text
// whose cost once grew faster than its length, from a thousand to a million
// characters. BM_First/<shape>/<length> is a text's first evaluation (its
// preparation and reduction, recorded, then one replay): a fresh form each
// time. BM_Again/<shape>/<length> evaluates the same text again. The counter
// per_char (seconds per character) should stay flat along the lengths of a
// shape.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/evaluator/calcul.h"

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
                                       "constant_powers"};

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

void Register() {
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
