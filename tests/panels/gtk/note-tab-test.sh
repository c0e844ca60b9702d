#!/usr/bin/env bash
# The note tab in the running program, with real key and pointer events: a note typed there is in
# the map the store holds once the user has gone back to the canvas and saved.
#   note-tab-test.sh <tarnwick program>
set -euo pipefail
program=$1
source "$(dirname "$0")/../../support/program-home.sh"
# The script sees what holds the keyboard, and the tab shown, through the accessibility bus.
unset NO_AT_BRIDGE

run() {
  command -v xdotool >/dev/null || fail "no xdotool"
  # The notes of the map file $1, one a line, read back through an XML parser.
  notes() {
    python3 - "$1" <<'PY'
import sys, xml.etree.ElementTree as ET
for note in ET.parse(sys.argv[1]).getroot().iter("note"):
    print((note.text or "").replace("\n", "\\n"))
PY
  }
  # The note tab has taken the outline's place, read while the bus answers.
  outline_gone() { ! "$names" "$pid" rows Outline >/dev/null 2>&1 && canvas_has_keys "$pid"; }
  saved_note() { notes "$map" 2>/dev/null | grep -qxF 'Ask Bea'; }
  "$program" >"$home/run.log" 2>&1 &
  pid=$!
  wait_for_frame "$home/run.log"
  window=$(timeout 30 xdotool search --sync --onlyvisible --class tarnwick | head -n 1 || true)
  [ -n "$window" ] || fail "no window"
  xdotool windowfocus --sync "$window"
  until_true 30 canvas_has_keys "$pid" || fail "the canvas does not hold the keyboard: '$(focused_in "$pid")'"
  map=$(grep -l 'text="Welcome"' "$store/Mind Maps/"*.twkx | head -n 1 || true)
  [ -n "$map" ] || fail "the store holds no getting-started map"

  # The note tab, then a click into its text: the inspector is the window's right-hand strip.
  xdotool key --window "$window" ctrl+2
  until_true 30 outline_gone || fail "ctrl+2 did not show the note tab"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove --window "$window" $((WIDTH - 100)) $((HEIGHT / 2)) click 1
  until_true 30 holds_keys "$pid" "text"$'\t'"Note"$'\t' ||
    fail "the note's text does not have the keyboard: '$(focused_in "$pid")'"
  xdotool type --delay 60 'Ask Bea'
  until_true 30 holds_keys "$pid" "text"$'\t'"Note"$'\t'"Ask Bea" ||
    fail "the note reads '$(focused_in "$pid")', not 'Ask Bea'"

  # Back on the canvas: the note is the map's, and saved with it.
  xdotool mousemove --window "$window" $((WIDTH / 3)) $((HEIGHT / 2)) click 1
  until_true 30 canvas_has_keys "$pid" || fail "the click did not give the canvas the keyboard: '$(focused_in "$pid")'"
  xdotool key --window "$window" ctrl+s
  until_true 30 saved_note || fail "the typed note is not in the saved map: '$(notes "$map" 2>&1 | tr '\n' '|')'"
  xdotool key --window "$window" ctrl+shift+w
  timeout 30 tail --pid="$pid" -f /dev/null || fail "the program did not end"
  echo PASS
}
export -f run
export program
dbus-run-session -- bash -c run
