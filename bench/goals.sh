#!/bin/bash
# The speed goals in one run: each benchmark's ratio (the median of nine
# repetitions) and the whole renderer against gnuplot, each pinned to one
# processor so that other work on the machine disturbs it less.
#
#   bash bench/goals.sh [BUILD_DIR] [CPU]
#
# BUILD_DIR is a release build with the benchmarks (default: build); CPU is
# the processor to pin to (default: the last one). gnuplot and hyperfine are
# used when they are installed; they are not among the project's dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cpu=${2:-$(($(nproc) - 1))}
pin=(taskset -c "$cpu")

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); pinned to processor $cpu"

# The counter NAME of the median row of BENCHMARK in a benchmark's output.
median_counter() {
  sed -n "s/^$1_median .*[[:space:]]$2=\([^[:space:]]*\).*/\1/p"
}
aggregates=(--benchmark_repetitions=9 --benchmark_report_aggregates_only=true)

evaluate=$("${pin[@]}" "$build/bench/bench_evaluate" --benchmark_filter=BM_Ratio "${aggregates[@]}" 2>/dev/null)
for f in x y z; do
  echo "Evaluate / plain C++, $f: $(median_counter "BM_Ratio\/$f" ratio <<<"$evaluate") (goal <= 2)"
done
redraw=$("${pin[@]}" "$build/bench/bench_redraw" --benchmark_filter='BM_RedrawOverFloor|BM_BuildUp' \
  "${aggregates[@]}" 2>/dev/null)
echo "full redraw / floor: $(median_counter BM_RedrawOverFloor ratio <<<"$redraw")" \
  "($(median_counter BM_RedrawOverFloor redraw_ms <<<"$redraw") ms /" \
  "$(median_counter BM_RedrawOverFloor floor_ms <<<"$redraw") ms; goal <= 1.5)"
echo "build-up, every frame filled / only the last:" \
  "$(sed -n 's/^BM_BuildUpDefaultsWithoutPause_median *\([0-9.]* [mu]*s\).*/\1/p' <<<"$redraw") /" \
  "$(sed -n 's/^BM_BuildUpDefaultsEndOnly_median *\([0-9.]* [mu]*s\).*/\1/p' <<<"$redraw")"
if [ -x "$build/bench/bench_gui_redraw" ]; then
  gui=$("${pin[@]}" "$build/bench/bench_gui_redraw" --benchmark_filter=BM_KeyToRepaintOverRedraw \
    "${aggregates[@]}" 2>/dev/null)
  echo "Up key to repainted picture / core redraw: $(median_counter BM_KeyToRepaintOverRedraw ratio <<<"$gui") (goal <= 1.3)"
  # The fine look draws on every processor: not pinned.
  fine=$("$build/bench/bench_gui_redraw" --benchmark_filter=BM_FineKeyToRepaint \
    "${aggregates[@]}" 2>/dev/null)
  echo "Up key to repainted picture at 400 x 100, depth per pixel, smooth shading:" \
    "$(median_counter 'BM_FineKeyToRepaint\/real_time' key_to_repaint_ms <<<"$fine") ms (goal <= 16)"
fi

if command -v hyperfine >/dev/null && command -v gnuplot >/dev/null; then
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
  "${pin[@]}" hyperfine -N --warmup 5 --runs 60 --style basic \
    "$build/src/cli/quorvane-render -o $out/q.png" "gnuplot bench/gnuplot-default.gp" 2>/dev/null |
    grep -E 'Time \(mean|times faster'
else
  echo "gnuplot or hyperfine is not installed: the whole-process comparison is left out"
fi

# Fine pictures at 1000 x 250 against gnuplot and matplotlib, on every
# processor and on 2 threads (not pinned: they are the threaded drawing).
bash bench/fine_peers.sh "$build" 5
