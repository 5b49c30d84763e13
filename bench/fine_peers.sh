#!/bin/bash
# Fine pictures against the peers, whole processes side by side: the torus
# and the default surface at a 1000 x 250 grid, 500 x 600 PNG, drawn by
# quorvane-render sorted and with a depth per pixel (on all processors and on
# 2 threads), by gnuplot's pm3d depthorder at isosamples and samples 1001,251,
# and by matplotlib's plot_surface (Agg, rcount and ccount at the grid); then
# the peak memory of each. The peers are for timing only and are not among
# the project's dependencies: the script leaves out what is not installed
# (apt install gnuplot-nox python3-matplotlib hyperfine).
#
#   bash bench/fine_peers.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-10}
render="$PWD/$build/src/cli/quorvane-render"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) processors"

have() { command -v "$1" >/dev/null; }
matplotlib=false
/usr/bin/python3 -c 'import matplotlib' 2>/dev/null && matplotlib=true

# name, x, y, z, r range, s range, gnuplot view, quorvane scene options
surfaces=(
  "torus|(6+2.5*cos(v))*cos(u)|(6+2.5*cos(v))*sin(u)|2.5*sin(v)|0:6.2832|0:6.2832|--scene data/scenes/torus.quorvane"
  "default|sin(u)*(1+v)|cos(u)*(1+v)|0.8*u+2*sin(v)+2|-7:7|0:6.28|"
)
for entry in "${surfaces[@]}"; do
  IFS='|' read -r name x y z ur vr scene <<<"$entry"
  cat >"$out/$name.gp" <<GP
set terminal pngcairo size 500,600
set output '$out/$name-gnuplot.png'
set parametric
set urange [$ur]
set vrange [$vr]
set isosamples 1001,251
set samples 1001,251
set view 65,60
set pm3d depthorder lighting primary 0.5 specular 0
set style fill solid
unset colorbox
splot $x, $y, $z with pm3d notitle
GP
  py_x=${x//u/r}; py_x=${py_x//v/s}
  py_y=${y//u/r}; py_y=${py_y//v/s}
  py_z=${z//u/r}; py_z=${py_z//v/s}
  cat >"$out/$name.py" <<PY
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np
from numpy import sin, cos
r, s = np.meshgrid(np.linspace($(cut -d: -f1 <<<"$ur"), $(cut -d: -f2 <<<"$ur"), 1001),
                   np.linspace($(cut -d: -f1 <<<"$vr"), $(cut -d: -f2 <<<"$vr"), 251))
fig = plt.figure(figsize=(5, 6), dpi=100)
ax = fig.add_subplot(projection="3d")
ax.plot_surface($py_x, $py_y, $py_z, rcount=251, ccount=1001, linewidth=0)
ax.set_axis_off()
fig.savefig("$out/$name-matplotlib.png")
PY
  commands=(
    "$render $scene --grid 1000,250 --depth sort -o $out/$name-sort.png"
    "$render $scene --grid 1000,250 --depth pixel -o $out/$name-pixel.png"
    "$render $scene --grid 1000,250 --depth pixel --threads 2 -o $out/$name-pixel2.png"
    "$render $scene --grid 1000,250 --depth pixel --threads 1 -o $out/$name-pixel1.png"
  )
  have gnuplot && commands+=("gnuplot $out/$name.gp")
  $matplotlib && commands+=("/usr/bin/python3 $out/$name.py")
  echo "== $name, 1000 x 250 steps, 500 x 600 PNG"
  if have hyperfine; then
    hyperfine -N --warmup 1 --runs "$runs" --style basic "${commands[@]}" 2>/dev/null |
      grep -E '^Benchmark|Time \(mean'
  fi
  for c in "${commands[@]}"; do
    # shellcheck disable=SC2086
    peak=$(/usr/bin/time -f %M $c 2>&1 >/dev/null | tail -1)
    echo "peak memory $((peak / 1024)) MB: ${c#"$PWD/"}"
  done
done
