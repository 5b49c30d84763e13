#!/usr/bin/env bash
# End to end under a window manager (openbox in an Xvfb of its own): the
# windows as a desktop sees them. The view window's frame is at 400, 40 and
# the control panel's at 1, 88, each client area inside its frame (500 x 500
# for the view); both windows carry the class "quorvane" that the desktop
# entry names as StartupWMClass and the program's icon. The panel, closed
# through its frame, comes back with Ctrl+P in the view window; Ctrl+wheel over
# the picture moves the eye (Center Dist 40 -> 32) and the view then equals
# quorvane-render's picture for that distance; the wheel alone zooms (the world
# window scaled by 1 / 1.25 about its centre), again equal to quorvane-render's
# picture; Save Picture As with SVG chosen in the dialog and "pic" typed writes
# pic.svg; the formula reference's first example, chosen with the keys, is
# drawn as quorvane-render draws it, and Undo draws the zoomed surface again;
# Exit ends the program with 0.
# With QV_E2E_SHOTS=DIR the screenshots are kept there.
#
# Usage: window_manager_e2e.sh QUORVANE QUORVANE_RENDER
set -euo pipefail

program="$1"
render="$2"
here="$(cd "$(dirname "$0")" && pwd)"
# The work folder, fail, an X server of its own and openbox in it.
source "$here/x_session.sh"
source "$here/window_manager.sh"

reference near --alpha 30 --distance 32
reference zoomed --alpha 30 --distance 32 --x1 -8 --x2 8 --y1 -9.8 --y2 7.800000000000001
reference sphere --alpha 30 --distance 32 --x1 -8 --x2 8 --y1 -9.8 --y2 7.800000000000001 \
  --x "5*cos(r)*cos(s)" --y "5*sin(r)*cos(s)" --z "5*sin(s)" --r1 0 --r2 6.28 --s1 -1.57 \
  --s2 1.57

# The program's folder is the work folder: Save Picture As starts there.
cd "$work"
start_program

view="$(find_window Quorvane)"
panel="$(find_window "Control Panel")"
sleep 1 # the frames are drawn

# Client place and size, and the frame's extents (left, right, top, bottom).
client() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
  /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'; }
extents() { xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g'; }
check_frame() { # WINDOW NAME LEFT TOP [WIDTH HEIGHT]
  local x y w h l r t b
  # A loaded machine's window manager may still be framing and placing the
  # window: ask again for up to 10 s before calling a place wrong.
  for _ in $(seq 100); do
    read -r x y w h < <(client "$1")
    read -r l r t b < <(extents "$1")
    if [[ -n "$t" ]] && ((x - l == $3 && y - t == $4)) &&
      { [[ -z "${5:-}" ]] || ((w == $5 && h == $6)); }; then
      echo "$2: frame at $3, $4 (client $x, $y, ${w}x$h)"
      return 0
    fi
    sleep 0.1
  done
  [[ -n "$t" ]] || fail "$2 has no frame"
  ((x - l == $3 && y - t == $4)) || fail "$2's frame is at $((x - l)), $((y - t)), not $3, $4"
  fail "$2's client area is ${w}x$h"
}
check_frame "$view" "view window" 400 40 500 500
check_frame "$panel" "control panel" 1 88
for id in "$view" "$panel"; do
  xprop -id "$id" WM_CLASS | grep -q '= "quorvane", "quorvane"$' ||
    fail "WM_CLASS is $(xprop -id "$id" WM_CLASS)"
  # The icon property begins with the first image's width and height: the
  # set's smallest, 16 x 16 (reading the whole property takes seconds).
  xprop -id "$id" -f _NET_WM_ICON 32c -len 16 _NET_WM_ICON | grep -q "= 16, 16$" ||
    fail "window $id has not the icon set: $(xprop -id "$id" -f _NET_WM_ICON 32c -len 16 _NET_WM_ICON)"
done
grep -q '^StartupWMClass=quorvane$' "$here/../../data/org.quorvane.Quorvane.desktop" ||
  fail "the desktop entry names another class"
echo "both windows: class quorvane, the program's icon"
shot start

# Closing the panel through the window manager (Alt+F4, as its frame's close
# button) hides it; Ctrl+P in the view window brings it back.
xdotool windowactivate --sync "$panel"
xdotool key alt+F4
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^Control Panel$' >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name '^Control Panel$' >/dev/null 2>&1 && fail "the panel did not close"
kill -0 "$program_pid" || fail "closing the panel ended the program"
xdotool windowactivate --sync "$view"
xdotool key ctrl+p
panel="$(find_window "Control Panel")"
for _ in $(seq 50); do
  [[ "$(xdotool getactivewindow)" == "$panel" ]] && break
  sleep 0.1
done
[[ "$(xdotool getactivewindow)" == "$panel" ]] || fail "the panel is back but not active"
echo "Ctrl+P: the panel is back, in front and active"
sleep 0.5
check_frame "$panel" "control panel" 1 88
shot panel-back

# Ctrl+wheel away from the user over the picture: nearer, 40 / 1.25 = 32.
xdotool mousemove --window "$view" 250 250 keydown ctrl click 4 keyup ctrl
wait_for_view near "after Ctrl+wheel (distance 32)"
echo "Ctrl+wheel: drawn from distance 32, equal to the core's picture"
shot wheel
# The wheel alone: the world window -10..10, -12..10 scaled by 1 / 1.25
# about its centre (0, -1).
xdotool mousemove --window "$view" 250 250 click 4
wait_for_view zoomed "after the wheel (the zoomed window)"
echo "wheel: the world window zoomed about its centre, equal to the core's picture"
shot zoom

# Save Picture As (Ctrl+S) through Qt's file dialog, as a user does it: the
# type list clicked (Qt's dialog at its default size puts it 391 pixels down,
# the name field 30 above it) and walked down from PNG past BMP and PPM to
# SVG, "pic" typed into the name field without an extension, Enter: the
# dialog adds the chosen type's extension.
xdotool windowactivate --sync "$view"
xdotool key ctrl+s
dialog="$(find_window "Save Picture As")"
xdotool windowactivate --sync "$dialog"
sleep 0.5
xdotool mousemove --window "$dialog" 311 391 click 1
sleep 0.3
xdotool key Down Down Down Return
sleep 0.3
xdotool mousemove --window "$dialog" 311 361 click --repeat 3 1
xdotool key ctrl+a
xdotool type pic
shot save-dialog
xdotool key Return
for _ in $(seq 100); do
  [[ -s "$work/pic.svg" ]] && break
  sleep 0.1
done
[[ -s "$work/pic.svg" ]] || fail "Save Picture As with SVG chosen and \"pic\" typed wrote no pic.svg: $(ls "$work")"
[[ -e "$work/pic" || -e "$work/pic.png" ]] && fail "Save Picture As also wrote a file without the SVG extension"
head -c 200 "$work/pic.svg" | grep -q "<svg" || fail "pic.svg is not an SVG"
echo "Save Picture As: SVG chosen, \"pic\" typed: pic.svg written"

# The formula reference (F1): Tab to its first example's name, Enter draws it.
xdotool windowactivate --sync "$view"
xdotool key F1
reference="$(find_window "Formula Language")"
xdotool windowactivate --sync "$reference"
sleep 0.5
xdotool key Tab Return
shot reference
xdotool key Escape
wait_for_view sphere "after the reference's first example (Sphere)"
echo "reference: its first example drawn, equal to the core's picture"

# Undo (Ctrl+Z) after the drawings: the zoomed surface's texts drawn again.
xdotool windowactivate --sync "$view"
xdotool key ctrl+z
wait_for_view zoomed "after Undo (the zoomed window again)"
echo "Undo: the drawing before the example drawn again, equal to the core's picture"
shot undo

exit_with_button
