# Sourced, after setting $program, by the display tests that run the whole program: the program gets a home of its own, so
# it never sees the user's folders, and the tests share the helpers that wait for it. The helpers
# are exported for the `run` function that the tests start on a session bus of their own.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
# The bus's services (the accessibility bus among them) keep their sockets in the runtime folder:
# they go with the home rather than into the user's.
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache \
  XDG_RUNTIME_DIR=$home/run
# The scripts find GTK's buttons by their English names, whatever language the caller reads.
export LC_ALL=C.UTF-8
unset LANGUAGE
export TARNWICK_STARTUP_TIMING=1 NO_AT_BRIDGE=1
# The program under test neither listens beyond the machine nor announces itself on its network;
# the device link's own test, confined to a network of its own, turns the link back on.
export TARNWICK_DEVICE_LINK=off
store="$XDG_DATA_HOME/Tarnwick"
export home store names
source "$(dirname "${BASH_SOURCE[0]}")/new-features-seen.sh"
mark_new_features_seen "$(dirname "$program")/.." "$XDG_CONFIG_HOME"

fail() { echo "FAIL: $*"; exit 1; }
# Runs the command that follows until it succeeds: a step waits for the state it needs, never for a
# time. The bound only keeps a state that never comes from holding the test, and is generous, as a
# loaded machine is slow; false once it has passed.
#   until_true <seconds> <command> [argument...]
until_true() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
}
# What a screen reader reads of the program with pid $1, through the accessibility bus (scripts
# that use these unset NO_AT_BRIDGE): what holds its keyboard, "<role>\t<name>\t<text>"; and the
# rows of its shown table named $2 (the side bar's has no name), "<level> <fold> <name>" a line.
names=$(dirname "$program")/tw_accessible_names
focused_in() { "$names" "$1" focused 2>/dev/null; }
rows_of() { "$names" "$1" rows "$2" 2>/dev/null | tr '\t' ' '; }
# Whether what holds its keyboard reads $2 whole; whether its canvas does.
holds_keys() { [ "$(focused_in "$1")" = "$2" ]; }
canvas_has_keys() { focused_in "$1" | grep -q '^drawing area'; }
# The windows the program with pid $1 shows beyond its main one ($2), their ids on one line: menus
# and dialogs, whose keys would otherwise go to the main window. True while there is one, or once
# there are others than those listed in $3 (the next menu open).
windows_beyond_main() {
  xdotool search --onlyvisible --pid "$1" 2>/dev/null | grep -vx "$2" | sort | tr '\n' ' ' || true
}
more_windows_than_main() { [ -n "$(windows_beyond_main "$1" "$2")" ]; }
other_windows_than() {
  local now
  now=$(windows_beyond_main "$1" "$2")
  [ -n "$now" ] && [ "$now" != "$3" ]
}
window_closed() { [[ "$(xwininfo -id "$1" 2>/dev/null)" != *IsViewable* ]]; }
# Without a window manager GTK places a dialog ($1) once, centred on its window ($2): its buttons
# are where the pointer goes once it stands there.
centred_on() {
  local X Y WIDTH HEIGHT SCREEN WINDOW across down shown
  eval "$(xdotool getwindowgeometry --shell "$2")"
  across=$((2 * X + WIDTH)) down=$((2 * Y + HEIGHT))
  shown=$(xdotool getwindowgeometry --shell "$1" 2>/dev/null) || return 1
  eval "$shown"
  across=$((2 * X + WIDTH - across)) down=$((2 * Y + HEIGHT - down))
  [ "${across#-}" -le 1 ] && [ "${down#-}" -le 1 ]
}
# The colour of one point of the screen: the blue GTK draws a selected row in, or white.
pixel_is() { [ "$(import -window root -crop "1x1+$1+$2" +repage -format "%[fx:$3]" info:)" = 1 ]; }
selected_blue_at() { pixel_is "$1" "$2" 'b-r>0.3 && b>0.7'; }
white_at() { pixel_is "$1" "$2" 'min(r,min(g,b))>0.95'; }
# The windows the program the script started ($app) shows beyond its main one ($window), "x y
# width height" a line, without the toolkit's 1-pixel and off-screen helpers.
other_windows() {
  local w
  for w in $(windows_beyond_main "$app" "$window"); do
    xwininfo -id "$w" 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
      /Width:/ { w = $NF } /Height:/ { h = $NF }
      END { if (w > 1 && h > 1 && x + w > 0 && y + h > 0) print x, y, w, h }'
  done
}
# The corner, "x y", of such a window over the point x y: a drag's icon lies under the pointer,
# where a tooltip does not.
icon_over() {
  other_windows | awk -v x="$1" -v y="$2" '$1 <= x && x < $1 + $3 && $2 <= y && y < $2 + $4 { print $1, $2 }'
}
icon_up() { [ -n "$(icon_over "$1" "$2")" ]; }
icon_at() { [ "$(icon_over "$1" "$2")" = "$3" ]; }
# A drag from x0 y0 onto x1 y1 that holds however slowly the program takes the events: it has
# begun once the icon is up, and the program has taken the move over the target once the icon
# sits under the pointer there as it sat under the press.
drag() { # x0 y0 x1 y1
  local icon x y
  xdotool mousemove "$1" "$2" mousedown 1
  # Past the drag threshold, still on the pressed row.
  xdotool mousemove $(($1 + 16)) "$2"
  until_true 30 icon_up "$1" "$2" || fail "pressing at $1,$2 and moving began no drag"
  read -r x y <<<"$(icon_over "$1" "$2")"
  icon="$((x + $3 - $1)) $((y + $4 - $2))"
  xdotool mousemove "$3" "$4"
  until_true 30 icon_at "$3" "$4" "$icon" ||
    fail "the drag icon did not follow the pointer to $3,$4: expected at $icon, seen at '$(icon_over "$3" "$4")'"
  xdotool mouseup 1
  until_true 30 icon_at "$3" "$4" "" || fail "the drag icon stays up after the release"
}
# Runs the command that follows in the background with its output in log $1, emptied here first:
# the shell opens the log for the new process only once that process runs, which a busy machine
# puts off, and a wait for what it writes would meanwhile read what the last process wrote there.
# The process's id is in $! afterwards.
#   in_background <log> <command> [argument...]
in_background() {
  local log=$1
  shift
  : >"$log"
  "$@" >>"$log" 2>&1 &
}
# Waits until the program writing log $1 has painted its first frame.
wait_for_frame() {
  until_true 30 grep -q tarnwick-first-frame "$1" && return 0
  cat "$1"
  fail "no frame"
}
# The map the next start reopens, as the user defaults remember it.
reopen_id() {
  python3 - "$XDG_CONFIG_HOME/tarnwick/defaults.plist" <<'PY'
import plistlib, sys
print(plistlib.load(open(sys.argv[1], "rb")).get("docctrl.reopen.mindmap.id", ""))
PY
}
# Waits until the program with pid $1 shows the map titled $2. The window keeps the program's name
# and names its canvas after the map, as a screen reader reads it: the script that asks runs the
# program with the accessibility bridge and passes the reader, tw_map_title, in $map_title.
shows_map() { "$map_title" "$1" 2>/dev/null | grep -qxF "$2"; }
wait_for_map() { until_true 30 shows_map "$1" "$2"; }
export -f fail until_true focused_in rows_of holds_keys canvas_has_keys windows_beyond_main \
  more_windows_than_main other_windows_than window_closed centred_on pixel_is selected_blue_at white_at other_windows \
  icon_over icon_up icon_at drag in_background wait_for_frame reopen_id shows_map wait_for_map
