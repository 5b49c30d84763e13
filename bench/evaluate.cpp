// Evaluate on the three default formulas beside the same expressions written
// in plain C++. R and S move on every call so that nothing is folded away.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "calcul.h"

namespace {

constexpr const char* kFormulaX = "sin(r)*(1+s)";
constexpr const char* kFormulaY = "cos(r)*(1+s)";
constexpr const char* kFormulaZ = "0.8*r+2*sin(s)+2";

// A walk over a small grid of parameters, as the mesh makes.
struct Parameters {
  double r = 0.0, s = 0.0;
  void Next() {
    r += 0.0123;
    s += 0.0071;
    if (r > 6.3) r -= 6.3;
    if (s > 2.0) s -= 4.0;
  }
};

void BM_Evaluate(benchmark::State& state, const char* formula) {
  quorvane::TCalculForm form;
  Parameters p;
  double value = 0.0;
  std::string message;
  const std::string text = formula;
  for (auto _ : state) {
    form.R = p.r;
    form.S = p.s;
    form.Evaluate(text, value, message);
    benchmark::DoNotOptimize(value);
    p.Next();
  }
}

template <double (*F)(double, double)>
void BM_Plain(benchmark::State& state) {
  Parameters p;
  for (auto _ : state) {
    double r = p.r, s = p.s;
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(s);
    double value = F(r, s);
    benchmark::DoNotOptimize(value);
    p.Next();
  }
}

double PlainX(double r, double s) { return std::sin(r) * (1 + s); }
double PlainY(double r, double s) { return std::cos(r) * (1 + s); }
double PlainZ(double r, double s) { return 0.8 * r + 2 * std::sin(s) + 2; }

BENCHMARK_CAPTURE(BM_Evaluate, x, kFormulaX);
BENCHMARK(BM_Plain<PlainX>)->Name("BM_Plain/x");
BENCHMARK_CAPTURE(BM_Evaluate, y, kFormulaY);
BENCHMARK(BM_Plain<PlainY>)->Name("BM_Plain/y");
BENCHMARK_CAPTURE(BM_Evaluate, z, kFormulaZ);
BENCHMARK(BM_Plain<PlainZ>)->Name("BM_Plain/z");

}  // namespace

BENCHMARK_MAIN();
