#!/usr/bin/env bash
# End to end under a window manager (openbox in an Xvfb of its own): a scene
# with unsaved changes, and the Recent Scenes list. The program starts with
# the torus scene; a distance typed into the panel marks the caption with a
# "*". Opening the sphere scene (Ctrl+O, its name typed into Qt's dialog)
# asks first: Cancel keeps the changed torus, Discard opens the sphere and
# leaves the torus's file as it was. A changed sphere and New (Ctrl+N): Save
# writes the change into the sphere's file before the defaults are drawn.
# Recent Scenes on the view's context menu then lists the sphere and the
# torus, the last opened first; the torus chosen there opens without a
# question, since nothing is changed; a scene whose file is gone is said to
# be gone and leaves the list. Each view equals quorvane-render's picture.
# With QV_E2E_SHOTS=DIR the screenshots are kept there.
#
# Usage: scene_changes_e2e.sh QUORVANE QUORVANE_RENDER SCENES_DIR
set -euo pipefail

program="$1"
render="$2"
scenes="$3"
here="$(cd "$(dirname "$0")" && pwd)"

# The work folder, fail, an X server of its own and openbox in it.
source "$here/x_session.sh"
source "$here/window_manager.sh"

torus="$work/torus.quorvane"
sphere="$work/sphere.quorvane"
cp "$scenes/torus.quorvane" "$torus"
cp "$scenes/sphere.quorvane" "$sphere"
cp "$torus" "$work/torus-before.quorvane"
reference torus --scene "$torus"
reference torus-30 --scene "$torus" --distance 30
reference sphere --scene "$sphere"
reference defaults

cd "$work"
start_program "$torus"
view="$(find_window "Torus - Quorvane")"
panel="$(find_window "Control Panel")"
wait_for_view torus "the torus scene opened at start"
echo "start: the torus scene, captioned \"Torus - Quorvane\""

# Types TEXT into the panel's Center Dist (EditD at 124, 85, 39 x 24), then
# Enter, which draws.
type_distance() { # TEXT
  xdotool windowactivate --sync "$panel"
  xdotool mousemove --window "$panel" 143 97 click 1
  xdotool key ctrl+a
  xdotool type "$1"
  xdotool key Return
}
# Waits up to 10 s for the view window's caption to be $1.
wait_for_caption() { # CAPTION WHEN
  local caption=""
  for _ in $(seq 100); do
    caption="$(xdotool getwindowname "$view")"
    [[ "$caption" == "$1" ]] && return 0
    sleep 0.1
  done
  fail "$2: the view's caption is \"$caption\", not \"$1\""
}
# The id of a box captioned "Quorvane" over the view (which may be captioned
# so too), waiting up to 10 s for it.
find_box() {
  local id
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null || true); do
      [[ "$id" != "$view" ]] && echo "$id" && return 0
    done
    sleep 0.1
  done
  fail "no box over the view"
}
# Answers the box with the keys given, once it is in front, and waits for it
# to close.
answer_box() { # SHOT KEY...
  local box
  box="$(find_box)"
  xdotool windowactivate --sync "$box"
  sleep 0.3
  shot "$1"
  shift
  xdotool key "$@"
  for _ in $(seq 100); do
    xwininfo -id "$box" 2>/dev/null | grep -q IsViewable || return 0
    sleep 0.1
  done
  fail "the box is still open after $*"
}
# Opens FILE through Open Scene (Ctrl+O): its whole name typed into Qt's
# dialog, Enter.
open_scene() { # FILE
  local dialog
  xdotool windowactivate --sync "$view"
  xdotool key ctrl+o
  dialog="$(find_window "Open Scene")"
  xdotool windowactivate --sync "$dialog"
  sleep 0.5
  xdotool key ctrl+a
  xdotool type "$1"
  xdotool key Return
}

type_distance 30
wait_for_view torus-30 "the distance 30 typed and Enter"
wait_for_caption "*Torus - Quorvane" "a changed distance"
echo "a distance typed: the torus drawn from 30, captioned \"*Torus - Quorvane\""

# The question before leaving a changed scene is a box captioned "Quorvane"
# with Save (the default), Discard and Cancel. Cancel (Escape) keeps the
# changed scene.
open_scene "$sphere"
answer_box question-cancel Escape
sleep 0.5
wait_for_caption "*Torus - Quorvane" "after Cancel"
wait_for_view torus-30 "after Cancel"
echo "Open Scene, Cancel: the changed torus stays"

# Discard (Tab from Save to Discard, Space) opens the sphere; the torus's
# file is as it was.
open_scene "$sphere"
answer_box question-discard Tab space
wait_for_caption "Sphere - Quorvane" "after Discard"
wait_for_view sphere "after Discard"
cmp -s "$torus" "$work/torus-before.quorvane" || fail "Discard changed the torus's file"
echo "Open Scene, Discard: the sphere opened, the torus's file unchanged"

# A changed sphere and New: Save (Enter, the default) writes the change.
type_distance 25
wait_for_caption "*Sphere - Quorvane" "the sphere's distance changed"
xdotool windowactivate --sync "$view"
xdotool key ctrl+n
answer_box question-save Return
wait_for_caption "Quorvane" "after Save and New"
wait_for_view defaults "New after Save"
grep -q '^  "distance": "25",$' "$sphere" || fail "Save did not write the distance: $(cat "$sphere")"
reference sphere-25 --scene "$sphere"
"$render" --scene "$scenes/sphere.quorvane" --distance 25 -o "$work/sphere-25-given.ppm"
cmp -s "$work/sphere-25.ppm" "$work/sphere-25-given.ppm" ||
  fail "the saved sphere draws another picture than the sphere from 25"
echo "New, Save: the sphere's file holds the distance 25; the defaults drawn"

# Recent Scenes, the context menu's fourth command from the bottom (above
# Control Panel, Formula Language... and About Quorvane): the sphere, then
# the torus. The torus chosen there opens without a question.
recent_menu() { # SHOT
  xdotool mousemove --window "$view" 250 250 click 3
  sleep 0.5
  xdotool key Up Up Up Up Right
  sleep 0.5
  shot "$1"
}
recent_menu recent
xdotool key Down Return
wait_for_caption "Torus - Quorvane" "the torus chosen in Recent Scenes"
wait_for_view torus "the torus chosen in Recent Scenes"
for id in $(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null || true); do
  [[ "$id" != "$view" ]] && fail "a question was asked"
done
settings="$XDG_CONFIG_HOME/quorvane/quorvane.conf"
grep -qF "RecentScenes=$torus, $sphere" "$settings" ||
  fail "the recent scenes are not the torus, then the sphere: $(cat "$settings")"
echo "Recent Scenes: the sphere and the torus listed; the torus opened from it"

# The sphere's file gone: choosing it says so and takes it off the list.
rm "$sphere"
recent_menu recent-gone
xdotool key Down Return
answer_box gone Return
if ! grep -qF "RecentScenes=$torus" "$settings" || grep -qF "$sphere" "$settings"; then
  fail "the gone sphere is still listed: $(cat "$settings")"
fi
wait_for_caption "Torus - Quorvane" "after the gone scene"
echo "Recent Scenes: a gone scene is said to be gone and leaves the list"

# Nothing is changed, so Exit asks nothing.
exit_with_button
