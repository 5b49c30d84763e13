#!/usr/bin/env bash
# End to end in a real X server: `quorvane FILE` opens the scene at start-up,
# and the view window's 500 x 500 client pixels equal the picture that
# `quorvane-render --scene FILE` draws of it.
#
# Usage: scene_e2e.sh QUORVANE QUORVANE_RENDER SCENE
set -euo pipefail

program="$1"
render="$2"
scene="$3"
convert=/usr/bin/convert
[[ -x "$convert" ]] || convert=convert

work="$(mktemp -d)"
xvfb_pid=""
program_pid=""
cleanup() {
  [[ -n "$program_pid" ]] && kill "$program_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# An X server on a free display: Xvfb picks the number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
[[ -s "$work/display" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM QT_SCALE_FACTOR

"$render" --scene "$scene" -o "$work/scene.ppm"
"$convert" "$work/scene.ppm" -crop 500x500+0+0 +repage "ppm:$work/reference.ppm"

"$program" "$scene" >"$work/program.log" 2>&1 &
program_pid=$!

find_window() {
  local id=""
  for _ in $(seq 100); do
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)"
    [[ -n "$id" ]] && break
    sleep 0.1
  done
  [[ -n "$id" ]] || fail "no window captioned '$1'"
  echo "$id"
}
view="$(find_window Quorvane)"
panel="$(find_window "Control Panel")"
# The control panel overlaps the view window as designed; move it away so
# that the whole client area of the view window is on the screen.
xdotool windowmove "$panel" 1 560
sleep 0.5

differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# A loaded machine may take a while to start, read the scene and draw.
for _ in $(seq 300); do
  import -window "$view" "ppm:$work/shot.ppm"
  [[ "$(differing "$work/shot.ppm" "$work/reference.ppm")" == 0 ]] && break
  sleep 0.1
done
[[ "$(differing "$work/shot.ppm" "$work/reference.ppm")" == 0 ]] ||
  fail "the view differs from quorvane-render --scene in $(differing "$work/shot.ppm" "$work/reference.ppm") pixels ($(cat "$work/program.log"))"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended: $(cat "$work/program.log")"
echo "quorvane $(basename "$scene"): the view equals quorvane-render --scene"
