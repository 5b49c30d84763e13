#!/usr/bin/env bash
# End to end in a real X server: starts the program in an Xvfb of its own,
# finds both windows by their captions, presses Up in SpinEditAlfa with a
# real key event and compares the view window's 500 x 500 client pixels with
# the picture quorvane-render draws for the horizontal angle 35; then clicks
# Start, takes one screenshot during the build-up's pause and one after it,
# compares them with the build-up's first frame and finished picture, and
# ends the program with Exit (exit code 0). With QV_E2E_SHOTS=DIR the
# panel's screenshot is kept there.
#
# Usage: view_window_e2e.sh QUORVANE QUORVANE_RENDER
set -euo pipefail

program="$1"
render="$2"

# The work folder, fail and an X server of its own.
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

# The reference pictures, cropped to the 500 rows of the client area.
crop() { "$convert" "$1" -crop 500x500+0+0 +repage "ppm:$2"; }
"$render" --alpha 35 -o "$work/redraw.ppm"
"$render" --alpha 35 --build-up -o "$work/build-up.ppm" --frames "$work/frames"
crop "$work/redraw.ppm" "$work/ref-redraw.ppm"
crop "$work/build-up.ppm" "$work/ref-final.ppm"
crop "$work/frames/frame-001.png" "$work/ref-pause.ppm"

start_program

view="$(find_window Quorvane)"
panel="$(find_window "Control Panel")"

# Without a window manager the client area is the whole window.
read -r width height < <(xdotool getwindowgeometry --shell "$view" |
  awk -F= '/WIDTH/{w=$2} /HEIGHT/{h=$2} END{print w, h}')
[[ "$width" == 500 && "$height" == 500 ]] || fail "view window is ${width}x${height}"

# With QV_E2E_SHOTS=DIR the panel's picture is kept there (its labels).
if [[ -n "${QV_E2E_SHOTS:-}" ]]; then
  mkdir -p "$QV_E2E_SHOTS"
  import -window "$panel" "$QV_E2E_SHOTS/panel.png"
fi

# The control panel overlaps the view window as designed; move it below so
# that the whole client area of the view window is on the screen.
xdotool windowmove "$panel" 1 560
sleep 0.5

grab() { import -window "$view" "ppm:$1"; }
# The number of pixels in which two pictures differ.
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# Grabs the view window until it equals the reference (or a time is up).
wait_for() {
  local reference="$1" shot="$2" seconds="$3"
  local tries=$((seconds * 10))
  for _ in $(seq "$tries"); do
    grab "$shot"
    [[ "$(differing "$shot" "$reference")" == 0 ]] && return 0
    sleep 0.1
  done
  return 1
}

# Before any drawing the view window shows no surface.
grab "$work/start.ppm"
[[ "$(differing "$work/start.ppm" "$work/ref-redraw.ppm")" != 0 ]] || fail "drawn at start-up"

# SpinEditAlfa's field is at 124, 33 (39 x 26) on the panel: click into its
# text, then a real Up key.
xdotool mousemove --window "$panel" 140 46 click 1
sleep 0.3
xdotool key Up
wait_for "$work/ref-redraw.ppm" "$work/redraw-shot.ppm" 10 ||
  fail "after Up the view differs from the picture for 35 in $(differing "$work/redraw-shot.ppm" "$work/ref-redraw.ppm") pixels"
echo "redraw for 35: equal to the core's picture"

# Start_Button at 252, 7 (39 x 20).
xdotool mousemove --window "$panel" 271 17 click 1
# The first frame stays for the 3 s pause; no later frame equals it (each
# holds more strips), so polling for it cannot pass on the wrong frame, and
# a loaded machine that is slow to paint it still finds it.
wait_for "$work/ref-pause.ppm" "$work/pause-shot.ppm" 10 ||
  fail "during the pause the view differs from the first frame in $(differing "$work/pause-shot.ppm" "$work/ref-pause.ppm") pixels"
echo "pause: equal to the build-up's first frame"
wait_for "$work/ref-final.ppm" "$work/final-shot.ppm" 30 ||
  fail "the finished build-up differs in $(differing "$work/final-shot.ppm" "$work/ref-final.ppm") pixels"
echo "build-up: equal to the core's finished picture"
[[ "$(differing "$work/pause-shot.ppm" "$work/final-shot.ppm")" != 0 ]] ||
  fail "the pause frame equals the finished surface"
"$convert" -size 500x500 "xc:rgb(255,255,230)" "ppm:$work/background.ppm"
[[ "$(differing "$work/pause-shot.ppm" "$work/background.ppm")" != 0 ]] ||
  fail "nothing drawn during the pause"

# Exit_Button at 297, 7 (40 x 20): the program ends at once with code 0.
xdotool mousemove --window "$panel" 317 17 click 1
code=0
for _ in $(seq 50); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$program_pid" 2>/dev/null; then fail "still running after Exit"; fi
wait "$program_pid" || code=$?
program_pid=""
[[ "$code" == 0 ]] || fail "exit code $code after Exit"
echo "Exit: code 0"
