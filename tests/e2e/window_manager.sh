# Sourced by the end-to-end scripts that run under a window manager, after
# x_session.sh: openbox started in the X server with a configuration of its
# own and ready to map windows; shot, the view's comparison with
# quorvane-render's pictures (reference, wait_for_view) and Exit
# (exit_with_button). With QV_E2E_SHOTS=DIR the screenshots are kept there.
command -v openbox >/dev/null || {
  echo "FAIL: openbox is not installed (scripts/install-deps installs it)" >&2
  exit 1
}

shot() { # NAME: the whole screen, kept when asked for
  import -window root "$work/$1.png"
  [[ -n "${QV_E2E_SHOTS:-}" ]] && mkdir -p "$QV_E2E_SHOTS" && cp "$work/$1.png" "$QV_E2E_SHOTS/"
  return 0
}

# A configuration of its own, so that no user's settings take part.
mkdir -p "$work/home"
HOME="$work/home" openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
  sleep 0.1
done
# The manager announces itself before it is done starting: a window mapped in
# that moment stays unmapped. A test window shows when it is ready.
xmessage -geometry +600+600 ready &
probe=$!
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^xmessage$' >/dev/null 2>&1 && break
  sleep 0.1
done
kill "$probe" 2>/dev/null || true

# The panel's frame covers the view window's left 68 columns as designed, and
# X keeps no pixels of a covered window: the rest is compared.
uncovered=430x500+70+0
# quorvane-render's picture, drawn with the given options, as the part of
# the view that is compared: ref-NAME.ppm.
reference() { # NAME OPTION...
  local name="$1"
  shift
  "$render" "$@" -o "$work/$name.ppm"
  "$convert" "$work/$name.ppm" -crop "$uncovered" +repage "ppm:$work/ref-$name.ppm"
}
grab() { import -window "$view" -crop "$uncovered" +repage "ppm:$1"; }
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# Grabs the view ($view) until it equals the reference NAME (ref-NAME.ppm),
# for 10 s.
wait_for_view() { # NAME WHEN
  for _ in $(seq 100); do
    grab "$work/$1-shot.ppm"
    [[ "$(differing "$work/$1-shot.ppm" "$work/ref-$1.ppm")" == 0 ]] && return 0
    sleep 0.1
  done
  shot "$1-differs"
  fail "$2: the view differs from quorvane-render's picture in $(differing "$work/$1-shot.ppm" "$work/ref-$1.ppm") pixels"
}

# Exit_Button at 297, 7 (40 x 20) of the panel's ($panel) client area: the
# program ends, with 0.
exit_with_button() {
  local code=0
  xdotool mousemove --window "$panel" 317 17 click 1
  for _ in $(seq 50); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$program_pid" 2>/dev/null && fail "still running after Exit"
  wait "$program_pid" || code=$?
  [[ "$code" == 0 ]] || fail "exit code $code after Exit"
  echo "Exit: code 0"
}
