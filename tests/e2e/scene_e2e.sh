#!/usr/bin/env bash
# End to end in a real X server: `quorvane FILE` opens the scene at start-up,
# and the view window's 500 x 500 client pixels equal the picture that
# `quorvane-render --scene FILE` draws of it; the window's caption is the
# scene's title.
#
# Usage: scene_e2e.sh QUORVANE QUORVANE_RENDER SCENE
set -euo pipefail

program="$1"
render="$2"
scene="$3"

# The work folder, fail and an X server of its own.
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

"$render" --scene "$scene" -o "$work/scene.ppm"
"$convert" "$work/scene.ppm" -crop 500x500+0+0 +repage "ppm:$work/reference.ppm"

start_program "$scene"

# The view window is captioned with the scene's title.
title="$(sed -n 's/^  "title": "\(.*\)",$/\1/p' "$scene")"
view="$(find_window "$title - Quorvane")"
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
