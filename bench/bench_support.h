// Shared pieces of the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace quorvane::bench {

// Two pieces of work timed in turn within one benchmark, so that a busy
// machine slows both alike; reported per iteration in milliseconds, with the
// first's time over the second's as "ratio".
class TwoTimes {
 public:
  using Clock = std::chrono::steady_clock;
  void AddFirst(Clock::duration d) { first_ += d; }
  void AddSecond(Clock::duration d) { second_ += d; }
  void Report(benchmark::State& state, const char* first_name, const char* second_name) const {
    const double n = static_cast<double>(state.iterations());
    const double a = std::chrono::duration<double, std::milli>(first_).count() / n;
    const double b = std::chrono::duration<double, std::milli>(second_).count() / n;
    state.counters[first_name] = a;
    state.counters[second_name] = b;
    state.counters["ratio"] = a / b;
  }

 private:
  Clock::duration first_{}, second_{};
};

}  // namespace quorvane::bench
