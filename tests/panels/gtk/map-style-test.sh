#!/usr/bin/env bash
# The map style dialog in the running program, with real key and pointer events: opened from the
# Style menu, Apply writes the numbering while the dialog stays open and Cancel keeps it, as one
# undo step; OK writes another choice.
#   map-style-test.sh <tarnwick program>
set -euo pipefail
program=$1
source "$(dirname "$0")/../../support/program-home.sh"
# The script sees what holds the keyboard through the accessibility bus.
unset NO_AT_BRIDGE

run() {
  command -v xdotool >/dev/null || fail "no xdotool"
  numbering() {
    python3 - "$1" <<'PY'
import sys, xml.etree.ElementTree as ET
print(ET.parse(sys.argv[1]).getroot().find(".//auto-numbering").get("style"))
PY
  }
  numbering_is() { [ "$(numbering "$map" 2>/dev/null)" = "$1" ]; }
  # Ctrl+S, then the saved numbering must come to read $1; $2 names the step.
  save_expecting() {
    xdotool key --window "$window" ctrl+s
    until_true 30 numbering_is "$1" || fail "$2: the saved numbering reads '$(numbering "$map" 2>&1)', not '$1'"
  }
  wait_for_canvas() {
    until_true 30 canvas_has_keys "$pid" || fail "the canvas does not hold the keyboard: '$(focused_in "$pid")'"
  }
  # The map style item closes the Style menu, the fourth menu of the bar. The dialog is given the
  # keyboard, as a window manager would, and its geometry is in X, Y, WIDTH and HEIGHT.
  open_dialog() {
    wait_for_canvas
    xdotool key --window "$window" F10
    until_true 30 more_windows_than_main "$pid" "$window" || fail "F10 opened no menu"
    for _ in 1 2 3; do
      local shown
      shown=$(windows_beyond_main "$pid" "$window")
      xdotool key Right
      until_true 30 other_windows_than "$pid" "$window" "$shown" || fail "Right did not open the next menu"
    done
    xdotool key Up Return
    dialog=$(timeout 30 xdotool search --sync --onlyvisible --name "^Mind Map Style$" | head -n 1 || true)
    [ -n "$dialog" ] || fail "the map style dialog did not open"
    until_true 30 centred_on "$dialog" "$window" ||
      fail "the map style dialog is not over the window: $(xdotool getwindowgeometry "$dialog")"
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    xdotool windowfocus --sync "$dialog"
    until_true 30 holds_keys "$pid" "page tab list"$'\t\t' ||
      fail "the dialog's tabs do not have the keyboard: '$(focused_in "$pid")'"
  }
  # Apply, Cancel and OK sit at the bottom right, in that order.
  click_button() {
    xdotool mousemove $((X + WIDTH - $1)) $((Y + HEIGHT - 30)) click 1
  }
  # The numbering radios of the first tab, counted from 0, named $2: a click gives it the keyboard.
  click_radio() {
    xdotool mousemove $((X + 161)) $((Y + 138 + 27 * $1)) click 1
    until_true 30 holds_keys "$pid" "radio button"$'\t'"$2"$'\t' ||
      fail "the radio '$2' was not clicked: '$(focused_in "$pid")'"
  }
  "$program" >"$home/run.log" 2>&1 &
  pid=$!
  wait_for_frame "$home/run.log"
  window=$(timeout 30 xdotool search --sync --onlyvisible --class tarnwick | head -n 1 || true)
  [ -n "$window" ] || fail "no window"
  xdotool windowfocus --sync "$window"
  map=$(grep -l 'text="Welcome"' "$store/Mind Maps/"*.twkx | head -n 1 || true)
  [ -n "$map" ] || fail "the store holds no getting-started map"
  [ "$(numbering "$map")" = "disabled" ] || fail "unexpected start: $(numbering "$map")"

  open_dialog
  click_radio 1 "Inside the topic"
  click_button 236
  # Tab moves the keyboard from Apply, which the click gave it, to Cancel: only in a dialog still
  # open, and only once the click has been handled.
  xdotool key Tab
  until_true 30 holds_keys "$pid" "push button"$'\t'"Cancel"$'\t' ||
    fail "Apply closed the dialog: '$(focused_in "$pid")' holds the keyboard"
  click_button 145
  until_true 30 window_closed "$dialog" || fail "Cancel left the dialog open"
  wait_for_canvas
  save_expecting inside "after Apply and Cancel"

  xdotool key --window "$window" ctrl+z
  save_expecting disabled "after one undo"

  open_dialog
  click_radio 2 "Below the topic"
  click_button 57
  until_true 30 window_closed "$dialog" || fail "OK left the dialog open"
  wait_for_canvas
  save_expecting below "after OK"
  xdotool key --window "$window" ctrl+shift+w
  timeout 30 tail --pid="$pid" -f /dev/null || fail "the program did not end"
  echo PASS
}
export -f run
export program
dbus-run-session -- bash -c run
