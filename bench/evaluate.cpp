// Evaluate on the three default formulas beside the same expressions written
// in plain C++. R and S move on every call so that nothing is folded away.
// BM_Ratio/<formula> runs both in turn, a block of calls each, and reports
// evaluate_ns and plain_ns per call (the thread's processor time) and their
// ratio, so that a busy machine slows both alike; take the median of
// repetitions
// (--benchmark_repetitions=9 --benchmark_report_aggregates_only=true).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <string>

#include "core/evaluator/calcul.h"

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
  const std::string text = formula;
  for (auto _ : state) {
    form.R = p.r;
    form.S = p.s;
    benchmark::DoNotOptimize(form.Evaluate(text));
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

constexpr int kBlock = 4096;

// A block of Evaluate calls, and one of the plain expression, each kept out
// of line so that neither is laid out or scheduled with the other.
// The walk is a local copy inside a block, so that its two values live in
// registers and are not stored and loaded back as one pair.
[[gnu::noinline]] void EvaluateBlock(quorvane::TCalculForm& form, const std::string& text,
                                     Parameters& walk) {
  Parameters p = walk;
  for (int i = 0; i < kBlock; ++i) {
    form.R = p.r;
    form.S = p.s;
    benchmark::DoNotOptimize(form.Evaluate(text));
    p.Next();
  }
  walk = p;
}

template <double (*F)(double, double)>
[[gnu::noinline]] void PlainBlock(Parameters& walk) {
  Parameters p = walk;
  for (int i = 0; i < kBlock; ++i) {
    double r = p.r, s = p.s;
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(s);
    double v = F(r, s);
    benchmark::DoNotOptimize(v);
    p.Next();
  }
  walk = p;
}

// A block of Evaluate calls and a block of plain ones per iteration.
// The thread's processor time: a busy machine's other work does not count.
struct ThreadClock {
  using duration = std::chrono::nanoseconds;
  static std::chrono::time_point<ThreadClock, duration> now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::time_point<ThreadClock, duration>(
        duration(static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec));
  }
};

template <double (*F)(double, double)>
void BM_Ratio(benchmark::State& state, const char* formula) {
  using Clock = ThreadClock;
  quorvane::TCalculForm form;
  Parameters pe, pp;
  const std::string text = formula;
  Clock::duration evaluate{}, plain{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    EvaluateBlock(form, text, pe);
    const auto t1 = Clock::now();
    PlainBlock<F>(pp);
    const auto t2 = Clock::now();
    evaluate += t1 - t0;
    plain += t2 - t1;
  }
  const double calls = static_cast<double>(state.iterations()) * kBlock;
  const double e = std::chrono::duration<double, std::nano>(evaluate).count() / calls;
  const double p = std::chrono::duration<double, std::nano>(plain).count() / calls;
  state.counters["evaluate_ns"] = e;
  state.counters["plain_ns"] = p;
  state.counters["ratio"] = e / p;
}

BENCHMARK_CAPTURE(BM_Evaluate, x, kFormulaX);
BENCHMARK(BM_Plain<PlainX>)->Name("BM_Plain/x");
BENCHMARK_CAPTURE(BM_Evaluate, y, kFormulaY);
BENCHMARK(BM_Plain<PlainY>)->Name("BM_Plain/y");
BENCHMARK_CAPTURE(BM_Evaluate, z, kFormulaZ);
BENCHMARK(BM_Plain<PlainZ>)->Name("BM_Plain/z");
void BM_RatioX(benchmark::State& state) { BM_Ratio<PlainX>(state, kFormulaX); }
void BM_RatioY(benchmark::State& state) { BM_Ratio<PlainY>(state, kFormulaY); }
void BM_RatioZ(benchmark::State& state) { BM_Ratio<PlainZ>(state, kFormulaZ); }
BENCHMARK(BM_RatioX)->Name("BM_Ratio/x");
BENCHMARK(BM_RatioY)->Name("BM_Ratio/y");
BENCHMARK(BM_RatioZ)->Name("BM_Ratio/z");

}  // namespace

BENCHMARK_MAIN();
