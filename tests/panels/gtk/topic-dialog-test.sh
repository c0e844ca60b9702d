#!/usr/bin/env bash
# The topic dialog in the running program, with real key and pointer events: opened from the Edit
# menu, a typed text and a ticked style box reach the saved map as one undo step; Cancel after
# another change leaves the map as it was.
#   topic-dialog-test.sh <tarnwick program>
set -euo pipefail
program=$1
source "$(dirname "$0")/../../support/program-home.sh"
# The script sees what holds the keyboard through the accessibility bus.
unset NO_AT_BRIDGE

run() {
  command -v xdotool >/dev/null || fail "no xdotool"
  # The first central theme of map file $1: its text and whether it carries its own fill colour.
  theme() {
    python3 - "$1" <<'PY'
import sys, xml.etree.ElementTree as ET
topic = next(ET.parse(sys.argv[1]).getroot().iter("topic"))
print(topic.get("text"), "fill" if topic.find("fillcolor") is not None else "nofill")
PY
  }
  has_topic() { grep -qF "text=\"$1\"" "$map"; }
  theme_is() { [ "$(theme "$map" 2>/dev/null)" = "$1" ]; }
  # Ctrl+S, then the saved theme must come to read $1; $2 names the step.
  save_expecting() {
    xdotool key --window "$window" ctrl+s
    until_true 30 theme_is "$1" || fail "$2: the saved theme reads '$(theme "$map" 2>&1)', not '$1'"
  }
  # The topic editor on the canvas has no name of its own.
  editor_open() { focused_in "$pid" | grep -q $'^text\t\t'; }
  wait_for_canvas() {
    until_true 30 canvas_has_keys "$pid" || fail "the canvas does not hold the keyboard: '$(focused_in "$pid")'"
  }
  # Properties is the fifth item from the end of the Edit menu, the third menu of the bar. The
  # dialog is given the keyboard, as a window manager would, and its geometry is in X, Y, WIDTH
  # and HEIGHT.
  open_dialog() {
    wait_for_canvas
    xdotool key --window "$window" F10
    until_true 30 more_windows_than_main "$pid" "$window" || fail "F10 opened no menu"
    for _ in 1 2; do
      local shown
      shown=$(windows_beyond_main "$pid" "$window")
      xdotool key Right
      until_true 30 other_windows_than "$pid" "$window" "$shown" || fail "Right did not open the next menu"
    done
    xdotool key Up Up Up Up Up Return
    dialog=$(timeout 30 xdotool search --sync --onlyvisible --name "^Topic Properties$" | head -n 1 || true)
    [ -n "$dialog" ] || fail "the topic dialog did not open"
    until_true 30 centred_on "$dialog" "$window" ||
      fail "the topic dialog is not over the window: $(xdotool getwindowgeometry "$dialog")"
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    xdotool windowfocus --sync "$dialog"
  }
  # Replaces the text in the dialog's text box, which holds $1, with $2.
  retype() {
    until_true 30 holds_keys "$pid" "text"$'\t'"Text"$'\t'"$1" ||
      fail "the text box holding '$1' does not have the keyboard: '$(focused_in "$pid")'"
    xdotool key ctrl+a
    xdotool type --delay 40 "$2"
    until_true 30 holds_keys "$pid" "text"$'\t'"Text"$'\t'"$2" || fail "the text box reads '$(focused_in "$pid")', not '$2'"
  }
  "$program" >"$home/run.log" 2>&1 &
  pid=$!
  wait_for_frame "$home/run.log"
  window=$(timeout 30 xdotool search --sync --onlyvisible --class tarnwick | head -n 1 || true)
  [ -n "$window" ] || fail "no window"
  xdotool windowfocus --sync "$window"
  map=$(grep -l 'text="Welcome"' "$store/Mind Maps/"*.twkx | head -n 1 || true)
  [ -n "$map" ] || fail "the store holds no getting-started map"
  [ "$(theme "$map")" = "Welcome nofill" ] || fail "unexpected start: $(theme "$map")"

  # The text replaced, then the first box of the style tab ticked, then OK. A click on the tab
  # gives the keyboard to that box.
  open_dialog
  retype Welcome Renamed
  xdotool mousemove $((X + 100)) $((Y + 17)) click 1
  until_true 30 holds_keys "$pid" "check box"$'\t'"Fill color"$'\t' ||
    fail "the style tab's first box does not have the keyboard: '$(focused_in "$pid")'"
  xdotool key space
  xdotool mousemove $((X + WIDTH - 45)) $((Y + HEIGHT - 17)) click 1
  until_true 30 window_closed "$dialog" || fail "OK left the dialog open"
  wait_for_canvas
  save_expecting "Renamed fill" "after OK"

  # One undo step takes both back; redo brings both.
  xdotool key --window "$window" ctrl+z
  save_expecting "Welcome nofill" "after one undo"
  xdotool key --window "$window" ctrl+shift+z
  save_expecting "Renamed fill" "after redo"

  # Typed, then cancelled: nothing changes. A child added afterwards shows that the save which
  # follows came after Cancel.
  open_dialog
  retype Renamed Dropped
  xdotool mousemove $((X + WIDTH - 125)) $((Y + HEIGHT - 17)) click 1
  until_true 30 window_closed "$dialog" || fail "Cancel left the dialog open"
  wait_for_canvas
  xdotool key --window "$window" Tab
  until_true 30 editor_open || fail "Tab opened no topic editor: '$(focused_in "$pid")'"
  xdotool type --delay 40 Kept
  until_true 30 holds_keys "$pid" "text"$'\t\t'"Kept" || fail "the topic editor reads '$(focused_in "$pid")', not 'Kept'"
  xdotool key --window "$window" Return
  wait_for_canvas
  xdotool key --window "$window" ctrl+s
  until_true 30 has_topic Kept || fail "the save after Cancel did not come"
  [ "$(theme "$map")" = "Renamed fill" ] || fail "after Cancel: $(theme "$map")"
  xdotool key --window "$window" ctrl+shift+w
  timeout 30 tail --pid="$pid" -f /dev/null || fail "the program did not end"
  echo PASS
}
export -f run
export program
dbus-run-session -- bash -c run
