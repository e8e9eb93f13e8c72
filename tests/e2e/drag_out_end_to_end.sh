#!/usr/bin/env bash
# Items dragged out of the window to other programs of the desktop, in one
# window start on a private Xvfb: a small GTK 3 window that takes dropped
# files (gtk_drop_window.py) gets three items, a name with a space, a Korean
# name and a name that is not UTF-8, from the Details view and from an icon
# view, as their exact file URIs and as a copy; let go over a window that
# takes no drops (xmessage) they go on the clipboard and nothing changes on
# disk; Escape during a drag cancels it; a drag out and back in is the
# window's own drag again and drops onto a folder row.
#
#   drag_out_end_to_end.sh PROGRAM
set -euo pipefail

app=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$(dirname "$0")/e2e_lib.sh"
e2e_init drag-out-e2e
helper_pids=()

e2e_on_failure() {
  if [ -n "${QUILLMERE_E2E_SHOTS:-}" ]; then
    mkdir -p "$QUILLMERE_E2E_SHOTS"
    import -window root "$QUILLMERE_E2E_SHOTS/drag-out-failure.png" 2>/dev/null || true
  fi
}

e2e_extra_cleanup() {
  local pid
  for pid in "${helper_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}

# Debian's own Python, whose packages python3-gi and gir1.2-gtk-3.0 are (another
# python3 may come first on the PATH).
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "3.0"); from gi.repository import Gtk' 2>/dev/null ||
  fail "python3-gi with GTK 3 (gir1.2-gtk-3.0) is needed: run scripts/setup.sh"

fixture="$work/fixture"
mkdir -p "$fixture/Reports"
echo a >"$fixture/a b.txt"
echo k >"$fixture/한국어.txt"
latin1_name=$(printf 'caf\xe9.txt')
echo c >"$fixture/$latin1_name"
# Modified an hour ago, read since: a reading (of a file, or of Reports by the
# folder tree) no longer moves the access time (relatime), which would make the
# window say "Folder updated." over the status the case reads.
touch -m -d '1 hour ago' "$fixture"/*.txt "$fixture/Reports"
export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME"
received="$work/received"
: >"$received"

# The file URL of a path, every byte that is not plain ASCII percent-encoded.
url() {
  python3 -c 'import os, sys, urllib.parse; print("file://" + urllib.parse.quote(os.fsencode(sys.argv[1])), end="")' "$1"
}

# The three items' URIs, one a line, sorted: what every drop must carry.
expected_uris=$(for name in "a b.txt" "한국어.txt" "$latin1_name"; do url "$fixture/$name"; echo; done | LC_ALL=C sort)

# The URIs of the drop on line N of what the GTK window received, sorted,
# after the action and a space.
received_drop() {
  sed -n "$1p" "$received" | python3 -c '
import sys
action, data = sys.stdin.read().rstrip("\n").split("\t")
uris = bytes.fromhex(data).decode("ascii").split("\r\n")
assert uris[-1] == "", "the list does not end in CR LF"
print(action)
print("\n".join(sorted(uris[:-1])))'
}

wait_for_drops() {
  for _ in $(seq 1 600); do
    [ "$(wc -l <"$received")" -lt "$1" ] || return 0
    sleep 0.1
  done
  fail "$2: the GTK window got $(wc -l <"$received") drops, not $1"
}

clipboard() {
  timeout 10 xclip -o -selection clipboard -t "$1" 2>/dev/null || true
}

# The window at 100,100, 1200 x 800 points: Details rows from y 224, one
# every 28 points; extra-large icon tiles on a pitch of 212 x 184.
row_y() { echo $((224 + 28 * $1)); }
tile_x() { echo $((522 + 212 * $1)); }
tile_y() { echo $((260 + 184 * $1)); }
status_words() { python3 "$here/read_words.py" "$work/words.png" 100 860 1200 40 | cut -d' ' -f3- | tr '\n' ' '; }
wait_for_status() {
  local text
  for _ in $(seq 1 120); do
    import -window root "$work/words.png"
    text=$(status_words)
    # shellcheck disable=SC2254
    case "$text" in $1) return 0 ;; esac
    sleep 0.5
  done
  fail "$2: the status bar says '$text'"
}

# Presses at FROM_X FROM_Y and moves in steps to TO_X TO_Y, the button held.
press_and_move() {
  local from_x=$1 from_y=$2 to_x=$3 to_y=$4 step
  # Two moves: after a drag that ended in another program, the window sees
  # the pointer come back from the second one on.
  xdotool mousemove --sync $((from_x + 4)) $((from_y + 2))
  sleep 0.2
  xdotool mousemove --sync "$from_x" "$from_y"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.2
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((from_x + (to_x - from_x) * step / 10)) $((from_y + (to_y - from_y) * step / 10))
    sleep 0.1
  done
  sleep 0.3
}

let_go() {
  xdotool mouseup 1
  sleep 0.5
}

start_display 1920x1200
"$here/gtk_drop_window.py" "$received" 1500 150 >"$work/gtk.log" 2>&1 &
helper_pids+=($!)
xmessage -geometry 240x120+1500+600 "takes no drops" >/dev/null 2>&1 &
helper_pids+=($!)
for _ in $(seq 1 600); do
  if xdotool search --name '^Drop here$' >/dev/null 2>&1 && xdotool search --name '^xmessage$' >/dev/null 2>&1; then
    break
  fi
  sleep 0.1
done
xdotool search --name '^Drop here$' >/dev/null 2>&1 || fail "the GTK window did not appear: $(cat "$work/gtk.log")"
drop_x=1620
drop_y=250
plain_x=1560
plain_y=640

start_app_titled fixture "$fixture" --window-size 1200x800
id=$(window_id)
xdotool windowmove --sync "$id" 100 100
sleep 0.5
before=$(tree_of "$fixture")

# Details, sorted by name with folders first: Reports, then the three files.
xdotool mousemove --sync 500 "$(row_y 1)" click 1
sleep 0.3
xdotool keydown shift mousemove --sync 500 "$(row_y 3)" click 1 keyup shift
sleep 0.3
press_and_move 500 "$(row_y 1)" "$drop_x" "$drop_y"
import -window root "$work/dragging.png"
let_go
wait_for_drops 1 "the drag from the Details view"
[ "$(received_drop 1)" = "copy"$'\n'"$expected_uris" ] ||
  fail "the Details view's drop: $(received_drop 1), not copy and $expected_uris"
wait_for_status "*3 items dropped into*" "the drop from the Details view"

# An extra-large icon view keeps the selection: Reports, then the files.
xdotool key ctrl+shift+1
sleep 1
press_and_move "$(tile_x 1)" "$(tile_y 0)" "$drop_x" "$drop_y"
let_go
wait_for_drops 2 "the drag from the icon view"
[ "$(received_drop 2)" = "copy"$'\n'"$expected_uris" ] ||
  fail "the icon view's drop: $(received_drop 2), not copy and $expected_uris"

# Let go over a window that takes no drops: the clipboard has the items.
press_and_move "$(tile_x 1)" "$(tile_y 0)" "$plain_x" "$plain_y"
let_go
for _ in $(seq 1 300); do
  [ -z "$(clipboard text/uri-list)" ] || break
  sleep 0.1
done
listed=$(clipboard text/uri-list | tr -d '\r' | LC_ALL=C sort)
[ "$listed" = "$expected_uris" ] || fail "the clipboard after a drop on a plain window: $listed"
wait_for_status "*clipboard for other apps*" "the drop on a plain window"

# Escape over the GTK window: nothing dropped.
press_and_move "$(tile_x 1)" "$(tile_y 0)" "$drop_x" "$drop_y"
xdotool key Escape
sleep 0.3
let_go
sleep 0.5
[ "$(wc -l <"$received")" -eq 2 ] || fail "the drag cancelled with Escape was dropped"
[ "$(tree_of "$fixture")" = "$before" ] || fail "the drags out changed the folder: $(tree_of "$fixture")"

# Out over the GTK window and back onto Reports in Details: the window's own
# drag moves "a b.txt" there.
xdotool key ctrl+shift+6
sleep 1
xdotool mousemove --sync 500 "$(row_y 1)" click 1
sleep 0.3
press_and_move 500 "$(row_y 1)" "$drop_x" "$drop_y"
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove $((drop_x + (500 - drop_x) * step / 10)) $((drop_y + ($(row_y 0) - drop_y) * step / 10))
  sleep 0.1
done
xdotool mousemove --sync 500 $(($(row_y 0) + 1))
sleep 0.3
let_go
for _ in $(seq 1 600); do
  [ ! -e "$fixture/Reports/a b.txt" ] || break
  sleep 0.1
done
[ -e "$fixture/Reports/a b.txt" ] || fail "the drag back in did not drop on Reports: $(tree_of "$fixture")"
[ "$(wc -l <"$received")" -eq 2 ] || fail "the drag that came back was dropped in the GTK window too"

close_app
echo "ok: drag out"
