# Sourced by the end-to-end scripts: a work folder, fail, an X server of its
# own on a free display (DISPLAY exported), start_program and find_window.
# Whatever a script starts in the background goes in pids (the program's pid
# also in program_pid); all of it is ended on exit, and the work folder removed.
convert=/usr/bin/convert
[[ -x "$convert" ]] || convert=convert

work="$(mktemp -d)"
pids=()
program_pid=""
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The message, then the logs of what the script started, if they say anything.
fail() {
  echo "FAIL: $*" >&2
  local log
  for log in program openbox xvfb; do
    [[ -s "$work/$log.log" ]] && sed "s/^/$log: /" "$work/$log.log" >&2
  done
  exit 1
}

# An X server on a free display: Xvfb picks the number and writes it to fd 3.
# -noreset: by default the server resets whenever its last client leaves, and
# find_window's searches come and go while the program is still starting; a
# program that connects during such a reset fails to open the display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
  2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
[[ -s "$work/display" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM QT_SCALE_FACTOR
# The program's settings (its recent scenes) go to the work folder, not the
# user's.
export XDG_CONFIG_HOME="$work/config"

# Starts the program ($program) with the given arguments in the background,
# its output in program.log.
start_program() {
  "$program" "$@" >"$work/program.log" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
}

# The id of the visible window captioned exactly $1, waiting up to 30 s for
# it (a loaded machine may take that long to start the program and draw a
# fine scene before the caption reaches the server); if none shows, fails
# naming every window there is.
find_window() {
  local id="" w
  for _ in $(seq 300); do
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)"
    [[ -n "$id" ]] && break
    sleep 0.1
  done
  [[ -n "$id" ]] || fail "no window captioned '$1' among: $(for w in $(xdotool search --name .); do
    echo "$(xdotool getwindowname "$w") $(xwininfo -id "$w" | grep -E 'Map State|geometry')"
  done)"
  echo "$id"
}
