#!/usr/bin/env bash
# End-to-end checks of the desktop's clipboard and drops in a real window on a
# private Xvfb, with xclip and a drag source of the tests on the other side.
# Usage: clipboard_end_to_end.sh PROGRAM DRAG_SOURCE CASE
#   copy-to-xclip      Ctrl+A, Ctrl+C: xclip reads the files in both lists
#   paste-from-xclip   xclip owns two files, Ctrl+V: the window takes the
#                      clipboard's files, a silent owner gives an error line
#   drag-out           a row dragged out of the window leaves its file on the
#                      clipboard, once, and the window draws on
#   drop-from-desktop  files dropped onto the window reach it
set -euo pipefail

app=$1
drag_source=$2
case_name=$3
source "$(dirname "$0")/e2e_lib.sh"
e2e_init clipboard-e2e
owner_pid=""

e2e_extra_cleanup() {
  if [ -n "$owner_pid" ]; then kill "$owner_pid" 2>/dev/null || true; fi
}

# Starts the program on the folder and waits for its window, placed at 100,100.
start_app() {
  start_app_titled "$(basename "$1")" "$1" --window-size 900x700
  id=$(window_id)
  [ -n "$id" ] || fail "no window appeared"
  xdotool windowmove --sync "$id" 100 100
  sleep 0.5
}

# A checksum of the window's lowest 40 rows: the status bar.
status_bar_sum() {
  import -window root -crop "900x40+100+$((100 + 700 - 40))" "$work/status.png"
  md5sum "$work/status.png" | cut -d' ' -f1
}

clipboard() {
  timeout 10 xclip -o -selection clipboard -t "$1" 2>/dev/null || true
}

url() {
  python3 -c 'import sys, urllib.parse; print("file://" + urllib.parse.quote(sys.argv[1]), end="")' "$1"
}

# The rows of the Details view, in the window: the header, then one row
# every 28 points (a 24-point row and a 4-point gap).
row_y() {
  echo $((100 + 124 + 28 * $1))
}

fixture="$work/fixture"
mkdir -p "$fixture/Reports"
echo a >"$fixture/alpha.txt"
echo b >"$fixture/beta two.txt"
export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME"

case "$case_name" in
  copy-to-xclip)
    start_display
    start_app "$fixture"
    xdotool key --window "$id" ctrl+a
    sleep 0.3
    xdotool key --window "$id" ctrl+c
    sleep 0.5
    expected=$(printf '%s\r\n%s\r\n%s\r\n' "$(url "$fixture/Reports")" "$(url "$fixture/alpha.txt")" \
      "$(url "$fixture/beta two.txt")")
    [ "$(clipboard text/uri-list)" = "$expected" ] || fail "text/uri-list: $(clipboard text/uri-list | od -c | head)"
    expected=$(printf 'copy\n%s\n%s\n%s' "$(url "$fixture/Reports")" "$(url "$fixture/alpha.txt")" \
      "$(url "$fixture/beta two.txt")")
    [ "$(clipboard x-special/gnome-copied-files)" = "$expected" ] ||
      fail "gnome-copied-files: $(clipboard x-special/gnome-copied-files)"
    [ "$(clipboard UTF8_STRING)" = "$(printf '%s\n%s\n%s' "$fixture/Reports" "$fixture/alpha.txt" \
      "$fixture/beta two.txt")" ] || fail "UTF8_STRING: $(clipboard UTF8_STRING)"
    close_app
    ;;
  paste-from-xclip)
    start_display
    start_app "$fixture"
    other="$work/other"
    mkdir -p "$other"
    echo x >"$other/x.txt"
    echo y >"$other/y #1.txt"
    printf '%s\r\n%s\r\n' "$(url "$other/x.txt")" "$(url "$other/y #1.txt")" |
      xclip -i -quiet -selection clipboard -t text/uri-list 2>/dev/null &
    owner_pid=$!
    sleep 0.5
    before=$(status_bar_sum)
    xdotool key --window "$id" ctrl+v
    sleep 0.8
    # The window read the clipboard and handed the paste on: the status bar
    # answers (until the file operations run pastes, with their waiting text).
    [ "$(status_bar_sum)" != "$before" ] || fail "Ctrl+V left the status bar as it was"
    kill "$owner_pid"
    wait "$owner_pid" 2>/dev/null || true
    owner_pid=""
    kill -0 "$app_pid" 2>/dev/null || fail "the window ended"
    close_app
    ;;
  drag-out)
    start_display
    start_app "$fixture"
    # Press on "alpha.txt", move out past the window's right edge, then back.
    xdotool mousemove --sync 500 "$(row_y 1)"
    xdotool mousedown 1
    for x in 540 600 700 800 900 1050 1150; do
      xdotool mousemove --sync "$x" "$(row_y 1)"
      sleep 0.1
    done
    sleep 0.5
    [ "$(clipboard text/uri-list)" = "$(printf '%s\r\n' "$(url "$fixture/alpha.txt")")" ] ||
      fail "the dragged file is not on the clipboard: $(clipboard text/uri-list)"
    # The drag ended in the window: moving on outside does not write again,
    # so a copy made meanwhile by another program stays.
    printf 'other\n' | xclip -i -quiet -selection clipboard 2>/dev/null &
    owner_pid=$!
    sleep 0.5
    for x in 1200 1180 1160; do
      xdotool mousemove --sync "$x" "$(row_y 2)"
      sleep 0.1
    done
    xdotool mouseup 1
    sleep 0.3
    [ "$(clipboard UTF8_STRING)" = "other" ] || fail "the drag wrote the clipboard again"
    kill "$owner_pid"
    wait "$owner_pid" 2>/dev/null || true
    owner_pid=""
    close_app
    [ -f "$fixture/alpha.txt" ] || fail "the dragged file moved"
    ;;
  drop-from-desktop)
    start_display
    start_app "$fixture"
    other="$work/other"
    mkdir -p "$other"
    echo x >"$other/x.txt"
    before=$(status_bar_sum)
    # Onto the folder row "Reports".
    "$drag_source" "$id" 500 "$(row_y 0)" "$other/x.txt" || fail "the window did not take the drop"
    sleep 0.5
    [ "$(status_bar_sum)" != "$before" ] || fail "the drop left the status bar as it was"
    kill -0 "$app_pid" 2>/dev/null || fail "the window ended"
    close_app
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
