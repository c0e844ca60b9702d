#!/usr/bin/env bash
# The outliner tab as a user works it, with real pointer and key events: a row clicked (the
# canvas selects its topic), a row renamed in place, a row dragged onto another topic, a checkbox
# ticked, and the last two undone with one undo each; after quitting, the map in the store holds
# the rename alone.
#   outliner-test.sh <tarnwick program>
set -euo pipefail
program=$1
source "$(dirname "$0")/../../support/program-home.sh"
# The rows and what holds the keyboard are read through the accessibility bus.
unset NO_AT_BRIDGE
documents="$XDG_DATA_HOME/Tarnwick/Mind Maps"
guid=C3C3C3C3C3C3C3C3C3C3C3C3
mkdir -p "$documents"
cat >"$documents/$guid.twkx" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<tarnwick-mindmaps doc-version="3">
<mindmap>
<meta><guid guid="$guid"/><title text="Plan" customized="true"/><main-centraltheme id="0"/></meta>
<topics>
<topic id="0" parent="-1" x="0" y="0" text="Plan"/>
<topic id="1" parent="0" x="200" y="-60" text="First"/>
<topic id="2" parent="0" x="200" y="0" text="Second" checkbox="true" checkbox-mode="checkbox" progress="0"/>
<topic id="3" parent="0" x="200" y="60" text="Third"/>
</topics>
<relations></relations>
</mindmap>
</tarnwick-mindmaps>
XML
cat >"$documents/folder-index.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<diagram-index>
  <folder name="Mind Maps" id="/.root">
    <diagram name="Plan" id="$guid" />
  </folder>
</diagram-index>
XML

run() {
  set -euo pipefail
  fail() { echo "FAIL: $*"; tail -20 "$home/app.log" 2>/dev/null; kill "${app:-}" 2>/dev/null || true; exit 1; }
  # What holds the keyboard, and the rows of a table (one an argument), compared whole.
  rows_are() { local table=$1; shift; [ "$(rows_of "$app" "$table")" = "$(printf '%s\n' "$@")" ]; }
  outline_seen() { rows_of "$app" Outline | paste -sd '|'; }
  outline_holds_keys() {
    until_true 30 holds_keys "$app" $'tree table\tOutline\t' ||
      fail "the outline does not hold the keyboard: $(focused_in "$app")"
  }

  "$program" >"$home/app.log" 2>&1 &
  app=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$app" --classname '^tarnwick$' | head -1) ||
    fail "no window"
  [ -n "$window" ] || fail "no window"
  xdotool windowmove --sync "$window" 0 0
  until_true 30 grep -q tarnwick-first-frame "$home/app.log" || fail "no frame"
  until_true 30 rows_are "" "- - Plan" ||
    fail "expected the map Plan in the side bar, seen: $(rows_of "$app" "" | paste -sd '|')"
  # The map opens from the side bar; the outliner is the inspector's first tab, at the window's
  # right edge under its mode strip. Rows are 20 pixels apart from y = 185.
  xdotool mousemove 150 210 click 1
  timeout 30 xdotool search --sync --onlyvisible --pid "$app" --name '^Plan$' >/dev/null || fail "the map did not open"
  until_true 30 rows_are Outline "1 expanded Plan" "2 - First" "2 - Second" "2 - Third" ||
    fail "expected the outline Plan, First, Second, Third; seen: $(outline_seen)"
  title_x=1070
  row() { echo $((185 + 20 * $1)); }
  # Third is renamed in place: a click selects its row, a second click opens the entry on it.
  # Selected, the row is blue; with the entry open, white within the blue.
  selected() { selected_blue_at 965 "$(row "$1")" && selected_blue_at $title_x "$(row "$1")"; }
  entry_open() { selected_blue_at 965 "$(row "$1")" && white_at $title_x "$(row "$1")"; }
  xdotool mousemove $title_x "$(row 3)" click 1
  outline_holds_keys
  until_true 30 selected 3 || fail "clicking Third did not select its row"
  # The two clicks are two, not one double click, only when the X server's timestamps set them
  # further apart than the double-click time (400 ms).
  sleep 0.5
  xdotool click 1
  until_true 30 entry_open 3 || fail "a second click on Third opened no entry on its row"
  xdotool key ctrl+a
  xdotool type --delay 40 Renamed
  xdotool key Return
  until_true 30 rows_are Outline "1 expanded Plan" "2 - First" "2 - Second" "2 - Renamed" ||
    fail "expected Third renamed Renamed; seen: $(outline_seen)"
  # First dragged onto Second.
  drag $title_x "$(row 1)" $title_x "$(row 2)"
  until_true 30 rows_are Outline "1 expanded Plan" "2 expanded Second" "3 - First" "2 - Renamed" ||
    fail "expected First under Second; seen: $(outline_seen)"
  # Second's checkbox is ticked; two undos take back the tick and the move, and leave the rename.
  # Ticked, the box is blue under a white tick; else white within.
  import -window root "${OUTLINER_SHOT_DIR:-$home}/outliner.png"
  box_white() {
    import -window root -crop "10x10+998+$(($(row 1) - 5))" +repage png:- |
      convert - -fx 'min(r,min(g,b))>0.9' -format '%[fx:mean]' info:
  }
  ticked() { awk -v s="$(box_white)" 'BEGIN { exit !(s != "" && s < 0.5) }'; }
  unticked() { awk -v s="$(box_white)" 'BEGIN { exit !(s > 0.9) }'; }
  xdotool mousemove 1006 "$(row 1)" click 1
  until_true 30 ticked || fail "Second's checkbox is not ticked: white share $(box_white)"
  outline_holds_keys
  xdotool key ctrl+z
  until_true 30 unticked || fail "the first undo left Second's checkbox ticked: white share $(box_white)"
  outline_holds_keys
  xdotool key ctrl+z
  until_true 30 rows_are Outline "1 expanded Plan" "2 - First" "2 - Second" "2 - Renamed" ||
    fail "expected the second undo to take First back under Plan; seen: $(outline_seen)"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  until_true 30 focused_in "$app" >/dev/null || fail "nothing of the window holds the keyboard for ctrl+q"
  xdotool key ctrl+q 2>/dev/null || true
  timeout 30 tail --pid=$app -f /dev/null || fail "the program did not quit"
  python3 - "$documents/$guid.twkx" <<'PY' || fail "the map is not as it was left: $(cat "$documents/$guid.twkx")"
import sys, xml.etree.ElementTree as ET
topics = {t.get("id"): t for t in ET.parse(sys.argv[1]).getroot().iter("topic")}
by_text = {t.get("text"): t for t in topics.values()}
assert "Renamed" in by_text and "Third" not in by_text, "the rename is missing"
first, second = by_text["First"], by_text["Second"]
assert first.get("parent") == by_text["Plan"].get("id"), "the move took more or less than one undo step"
assert second.get("checked") != "true", "the undone tick is still there"
PY
  echo PASS
}
export -f run
export program home documents guid OUTLINER_SHOT_DIR
dbus-run-session -- bash -c run
