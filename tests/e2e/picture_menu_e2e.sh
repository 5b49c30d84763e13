#!/usr/bin/env bash
# End to end under a window manager (openbox in an Xvfb of its own): a fine
# look chosen in the view window's Picture submenu with the keys, as a user
# walks the menus (Grid 400 x 100, Depth Per Pixel, Shading Smooth, Colour
# Magma), leaves the blank view blank until the first drawing; the Right key
# over the picture then draws it, equal to quorvane-render's picture of a
# scene that asks for that look; Far to Near chosen afterwards redraws at
# once, again equal to quorvane-render's; a background colour typed into the
# colour dialog of Colours > Background redraws as quorvane-render's
# --background draws, and Designed Colours brings the picture before it
# back; Exit ends the program with 0.
# With QV_E2E_SHOTS=DIR the screenshots are kept there.
#
# Usage: picture_menu_e2e.sh QUORVANE QUORVANE_RENDER
set -euo pipefail

program="$1"
render="$2"
here="$(cd "$(dirname "$0")" && pwd)"
# The work folder, fail, an X server of its own and openbox in it.
source "$here/x_session.sh"
source "$here/window_manager.sh"

# The look as a scene asks for it; the Right key turns the view to 35.
cat >"$work/fine.quorvane" <<'EOF'
{"quorvane-scene": 2, "grid": "400,100", "depth": "pixel", "shading": "smooth",
 "colour": "z", "palette": "magma", "alpha": "35"}
EOF
reference fine --scene "$work/fine.quorvane"
reference sorted --scene "$work/fine.quorvane" --depth sort
cmp -s "$work/ref-fine.ppm" "$work/ref-sorted.ppm" && fail "the two depths draw the same picture"
reference coloured --scene "$work/fine.quorvane" --depth sort --background "#203040"

start_program
view="$(find_window Quorvane)"
panel="$(find_window "Control Panel")"
sleep 1 # the frames are drawn
grab "$work/blank.ppm"

# Chooses in the Picture submenu (the context menu's third command) the
# choice at place CHOICE of the part at place PART, both counted from 1, with
# the keys: a submenu opens with its first item chosen.
picture_menu() { # PART CHOICE SHOT
  local i
  xdotool mousemove --window "$view" 250 250 click 3
  sleep 0.5
  xdotool key Down Down Down Right
  sleep 0.3
  for ((i = 1; i < $1; i++)); do xdotool key Down; done
  xdotool key Right
  sleep 0.3
  for ((i = 1; i < $2; i++)); do xdotool key Down; done
  shot "$3"
  xdotool key Return
  sleep 0.3
}
picture_menu 1 4 menu-grid         # Grid: 80 x 20, 160 x 40, 200 x 50, 400 x 100
picture_menu 2 2 menu-depth        # Depth: Far to Near, Per Pixel
picture_menu 3 2 menu-shading      # Shading: Flat, Smooth
picture_menu 4 9 menu-palette      # Colour: Two Sides, By z, By r, By s, then Viridis, Cividis, Plasma, Inferno, Magma
grab "$work/still-blank.ppm"
[[ "$(differing "$work/blank.ppm" "$work/still-blank.ppm")" == 0 ]] ||
  fail "a look chosen before the first drawing drew"
echo "the look chosen before the first drawing: the view stays blank"

xdotool mousemove --window "$view" 250 250 click 1
xdotool key Right
wait_for_view fine "after the Right key in the fine look"
echo "Right key: the fine look drawn, equal to quorvane-render --scene's picture"
shot fine

picture_menu 2 1 menu-sort
wait_for_view sorted "after Far to Near chosen"
echo "Far to Near chosen: redrawn at once, equal to quorvane-render's picture"
shot sorted

# Colours: Front, Back, Background, then Designed Colours.
picture_menu 5 3 menu-colours
find_window "Background Colour" >/dev/null
# Alt+H: the dialog's HTML field.
xdotool key alt+h ctrl+a
xdotool type "#203040"
shot colour-dialog
xdotool key Return
wait_for_view coloured "after a background colour chosen"
echo "Background #203040 chosen in the colour dialog: redrawn, equal to quorvane-render --background"
shot coloured
picture_menu 5 4 menu-designed-colours
wait_for_view sorted "after Designed Colours"
echo "Designed Colours: the picture before the colour again"

exit_with_button
