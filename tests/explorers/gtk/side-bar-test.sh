#!/usr/bin/env bash
# The side bar as a user works it, with real pointer and key events: a filter typed into the
# search field, a click that opens a map on the canvas, a folder named in place, a map dragged
# into it, another deleted into the recycle bin, where the canvas shows it on the basket; after
# quitting, and again after a restart, the tree on disk is as it was left.
#   side-bar-test.sh <tarnwick program> <tw_map_title>
set -euo pipefail
program=$1
# The open map is read from the canvas's accessible name.
export map_title=$2
source "$(dirname "$0")/../../support/program-home.sh"
# The open map is read through the accessibility bus.
unset NO_AT_BRIDGE
documents="$XDG_DATA_HOME/Tarnwick/Mind Maps"
alpha=A1A1A1A1A1A1A1A1A1A1A1A1
beta=B2B2B2B2B2B2B2B2B2B2B2B2

map() { # guid title
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<tarnwick-mindmaps doc-version="3">\n<mindmap>\n<meta><guid guid="%s"/><title text="%s" customized="true"/></meta>\n<topics><topic text="%s"/></topics>\n<relations></relations>\n</mindmap>\n</tarnwick-mindmaps>\n' "$1" "$2" "$2"
}
mkdir -p "$documents"
map $alpha Alpha >"$documents/$alpha.twkx"
map $beta Beta >"$documents/$beta.twkx"
cat >"$documents/folder-index.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<diagram-index>
  <folder name="Mind Maps" id="/.root">
    <diagram name="Alpha" id="$alpha" />
    <diagram name="Beta" id="$beta" />
  </folder>
</diagram-index>
XML

run() {
  set -euo pipefail
  fail() { echo "FAIL: $*"; cat "$home/app.log" 2>/dev/null | tail -20; kill "${app:-}" 2>/dev/null || true; exit 1; }
  titled() { "$map_title" "$app" 2>/dev/null | grep -qxF "$1"; }
  # What holds the keyboard, and the side bar's rows (one an argument), compared whole.
  rows_are() { [ "$(rows_of "$app" "")" = "$(printf '%s\n' "$@")" ]; }
  rows_seen() { rows_of "$app" "" | paste -sd '|'; }
  start() {
    in_background "$home/app.log" "$program"
    app=$!
    # This program's own window: another one may still be closing on the display.
    window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$app" --classname '^tarnwick$' | head -1) ||
      fail "no window"
    [ -n "$window" ] || fail "no window"
    # The window without a window manager sits at the screen's corner, above any window an
    # earlier test on this display may have left behind.
    xdotool windowmove --sync "$window" 0 0
    xdotool windowraise "$window"
    until_true 30 grep -q tarnwick-first-frame "$home/app.log" || fail "no frame"
  }
  # What covers the display when the program does not answer: the windows on screen by name and
  # program.
  windows_on_screen() {
    for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      echo "window $w '$(xdotool getwindowname "$w" 2>/dev/null)' pid $(xdotool getwindowpid "$w" 2>/dev/null) $(ps -o args= -p "$(xdotool getwindowpid "$w" 2>/dev/null)" 2>/dev/null)"
    done
  }
  # Where the program stands when it does not quit: its threads' stacks.
  stacks() {
    timeout 30 gdb -p "$app" -batch -ex "thread apply all bt 12" 2>/dev/null | grep -E '^(Thread|#)' | head -80
  }
  quit() {
    # The key goes to the focused window, as a user's would, once a widget of it holds the
    # keyboard. A program that quits on the key press is gone before the key's release is sent:
    # xdotool then fails on the window; whether the program quit is what counts.
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    until_true 30 focused_in "$app" >/dev/null || fail "nothing of the window holds the keyboard for ctrl+q"
    xdotool key ctrl+q 2>/dev/null || true
    timeout 30 tail --pid=$app -f /dev/null && return 0
    echo "ctrl+q was not answered; on screen: $(windows_on_screen)"
    stacks
    fail "the program did not quit"
  }
  # The canvas shows a map: the map's white paper rather than the grey of no map, and something
  # drawn on it.
  canvas_shows_map() {
    import -window root -crop 600x500+400+100 +repage "$home/canvas.png"
    convert "$home/canvas.png" \( +clone -fuzz 2% -fill black +opaque white \) -format '%[fx:mean] ' info: \
      >"$home/canvas.txt"
    awk '{ exit !($1 < 0.999 && $2 > 0.5) }' "$home/canvas.txt"
  }
  # The basket's light blue greys fill part of the 128-pixel square at the canvas's centre; the
  # map's own topic there is white and lavender.
  basket_shown() {
    import -window root -crop 128x128+547+364 +repage "$home/basket.png"
    local share
    share=$(convert "$home/basket.png" -fx '(b-r>0.1 && g-r>0.06 && r<0.8)?1:0' -format '%[fx:mean]' info:)
    awk -v s="$share" 'BEGIN { exit !(s > 0.1) }'
  }
  # The search field is the main toolbar's, second from the left. Rows under the toolbar and the
  # strip of the explorer tabs: the explorer's own strip, then the list from y = 108 below them (a
  # folder row is 18 pixels high, a map row with its thumbnail 73).
  search_x=150
  search_y=46
  row_x=150
  y() { echo $(($1 + 65)); }

  start
  until_true 30 rows_are "- - Alpha" "- - Beta" || fail "expected the rows Alpha, Beta; seen: $(rows_seen)"
  # A filter typed into the search field leaves Beta alone in the list; a click opens it.
  xdotool mousemove $search_x $search_y click 1
  until_true 30 holds_keys "$app" $'text\tSearch\t' || fail "the search field does not hold the keyboard: $(focused_in "$app")"
  xdotool type --delay 60 Beta
  until_true 30 holds_keys "$app" $'text\tSearch\tBeta' || fail "expected Beta in the search field, seen: $(focused_in "$app")"
  until_true 30 rows_are "- - Beta" || fail "the filter Beta left the rows: $(rows_seen)"
  xdotool mousemove $row_x "$(y 145)" click 1
  until_true 30 titled Beta ||
    fail "clicking the filtered map did not open it: the canvas shows '$("$map_title" "$app")'"
  until_true 30 canvas_shows_map || fail "the canvas does not show the map: $(cat "$home/canvas.txt")"
  # The filter goes: the whole tree again.
  xdotool mousemove $search_x $search_y click 1
  until_true 30 holds_keys "$app" $'text\tSearch\tBeta' ||
    fail "the search field does not hold the keyboard: $(focused_in "$app")"
  xdotool key ctrl+a BackSpace
  until_true 30 holds_keys "$app" $'text\tSearch\t' || fail "the search field was not emptied: $(focused_in "$app")"
  until_true 30 rows_are "- - Alpha" "- - Beta" || fail "the emptied filter left the rows: $(rows_seen)"

  # A new folder from the context menu, named in place: the menu holds the keyboard while it is up.
  xdotool mousemove $row_x "$(y 575)" click 3
  until_true 30 more_windows_than_main "$app" "$window" || fail "no context menu came up"
  xdotool key Down Down Down Return
  until_true 30 rows_are "- - New Folder" "- - Alpha" "- - Beta" ||
    fail "expected a new folder above the maps, seen: $(rows_seen)"
  # Its name is typed once the row shows the entry: white within the selected row's blue.
  entry_in_first_row() { selected_blue_at 10 "$(y 117)" && white_at 240 "$(y 117)"; }
  until_true 30 entry_in_first_row || fail "the new folder's row shows no entry"
  xdotool type --delay 60 Projects
  xdotool key Return
  until_true 30 rows_are "- - Projects" "- - Alpha" "- - Beta" ||
    fail "expected the folder named Projects, seen: $(rows_seen)"
  # Alpha goes into Projects by drag and drop.
  drag $row_x "$(y 162)" $row_x "$(y 117)"
  until_true 30 rows_are "- expanded Projects" "- - Alpha" "- - Beta" ||
    fail "expected Alpha inside Projects, seen: $(rows_seen)"
  # Beta goes to the recycle bin, and the canvas then draws the recycle bin's basket behind it,
  # centred. Delete goes to the side bar once its click has selected Beta there.
  xdotool mousemove $row_x "$(y 235)" click 1
  until_true 30 titled Beta || fail "clicking Beta did not open it: the canvas shows '$("$map_title" "$app")'"
  beta_selected() { holds_keys "$app" $'tree table\t\t' && selected_blue_at 10 "$(y 235)"; }
  until_true 30 beta_selected ||
    fail "Beta's row is not selected in the side bar, which holds the keyboard: $(focused_in "$app")"
  until_true 30 canvas_shows_map || fail "the canvas does not show Beta: $(cat "$home/canvas.txt")"
  basket_shown && fail "a map outside the recycle bin shows the basket"
  xdotool key Delete
  until_true 30 basket_shown || fail "the map in the recycle bin is drawn without the basket behind it"
  quit

  index="$documents/folder-index.xml"
  check() {
    python3 - "$index" "$alpha" "$beta" <<'PY' || fail "the tree on disk is not as it was left: $(cat "$index")"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot().find("folder")
folders = {f.get("name"): f for f in root.findall("folder")}
projects = folders.get("Projects")
bin_ = next((f for f in root.findall("folder") if f.get("id") == "/.recycler"), None)
assert projects is not None, "no folder Projects"
assert [d.get("id") for d in projects.findall("diagram")] == [sys.argv[2]], "Alpha is not in Projects"
assert bin_ is not None and [d.get("id") for d in bin_.findall("diagram")] == [sys.argv[3]], "Beta is not in the recycle bin"
assert not root.findall("diagram"), "maps left in the top folder"
PY
  }
  check
  cp "$index" "$home/index-after-quit.xml"
  start
  until_true 30 titled Beta || fail "the map open at quit did not reopen: the canvas shows '$("$map_title" "$app")'"
  quit
  check
  [ -f "$documents/$beta.twkx" ] || fail "the map in the recycle bin lost its file"
  echo PASS
}
export -f run
export program home documents alpha beta
dbus-run-session -- bash -c run
