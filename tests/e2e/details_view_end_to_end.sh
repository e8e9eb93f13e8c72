#!/usr/bin/env bash
# End-to-end checks of the Details view in a real window on a private Xvfb,
# driven with xdotool.
# Usage: details_view_end_to_end.sh PROGRAM CASE
#   sort-select-open   click the Size title to sort, click a row and
#                      Shift+click another (the range as shown), double-click
#                      a folder to open it
#   rename-in-row      F2 and a new name with Enter renames in the row;
#                      Escape cancels
#   resize-column      drag the Name column's edge; the width is kept
#   themes             the header and rows in the light, dark and
#                      high-contrast themes, and in Japanese
# With QUILLMERE_E2E_SHOTS set to a folder, the screenshots are kept there.
set -euo pipefail

app=$1
case_name=$2
work=$(mktemp -d /tmp/quillmere-e2e-XXXXXX)
xvfb_pid=""
app_pid=""

cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill -9 "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

start_display() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    if [ -s "$work/display" ]; then break; fi
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# Starts the program with the given arguments and waits for a window titled $1.
start_app() {
  local title=$1
  shift
  "$app" "$@" --window-size 1280x800 >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  for _ in $(seq 1 200); do
    if xdotool search --name "^${title}\$" >/dev/null 2>&1; then
      sleep 1
      return 0
    fi
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended early: $(cat "$work/app.err")"
    sleep 0.1
  done
  fail "no window titled '$title' appeared"
}

close_app() {
  kill -TERM "$app_pid"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "the program exited with status $status: $(cat "$work/app.err")"
}

window_id() {
  xdotool search --pid "$app_pid" 2>/dev/null | tail -n1
}

wait_for_title() {
  local wanted=$1
  for _ in $(seq 1 50); do
    if [ "$(xdotool getwindowname "$(window_id)" 2>/dev/null)" = "$wanted" ]; then return 0; fi
    sleep 0.1
  done
  fail "the title is '$(xdotool getwindowname "$(window_id)" 2>/dev/null)', not '$wanted'"
}

# Where things are, in window points: the header's middle, the columns'
# left edges at their default widths, and row N's middle (24-point rows
# every 28 points below the 24-point header).
header_y=100
name_x=337
size_x=1077
row_y() { echo $((124 + 28 * $1)); }

click_at() {
  xdotool mousemove --window "$(window_id)" "$1" "$2"
  sleep 0.2
  xdotool click "${3:-1}"
  sleep 0.4
}

key() {
  xdotool key --window "$(window_id)" "$@"
  sleep 0.4
}

clipboard_text() {
  xclip -o -selection clipboard 2>/dev/null || true
}

# The window's picture; it must not be blank.
shot() {
  local name=$1
  eval "$(xdotool getwindowgeometry --shell "$(window_id)")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$work/$name.png"
  local colours
  colours=$(convert "$work/$name.png" -format '%k' info:)
  [ "$colours" -ge 16 ] || fail "the window looks blank in $name ($colours colours)"
  if [ -n "${QUILLMERE_E2E_SHOTS:-}" ]; then
    mkdir -p "$QUILLMERE_E2E_SHOTS"
    cp "$work/$name.png" "$QUILLMERE_E2E_SHOTS/"
  fi
}

export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME"
settings="$XDG_CONFIG_HOME/quillmere/settings"
fixture="$work/fixture"
mkdir -p "$fixture/Sub"
head -c 3000 /dev/zero >"$fixture/big.bin"
head -c 2000 /dev/zero >"$fixture/mid.txt"
echo >"$fixture/small.txt"

case "$case_name" in
  sort-select-open)
    start_display
    start_app fixture "$fixture"
    # By name: Sub, big, mid, small. By size, smallest first (folders stay first): Sub, small, mid, big.
    click_at $((size_x + 40)) "$header_y"
    click_at 450 "$(row_y 1)"
    xdotool keydown shift
    click_at 450 "$(row_y 3)"
    xdotool keyup shift
    sleep 0.3
    key super+alt+c
    copied=$(clipboard_text)
    first=$(grep -n "small.txt" <<<"$copied" | cut -d: -f1 || true)
    middle=$(grep -n "mid.txt" <<<"$copied" | cut -d: -f1 || true)
    last=$(grep -n "big.bin" <<<"$copied" | cut -d: -f1 || true)
    [ -n "$first" ] && [ -n "$middle" ] && [ -n "$last" ] && [ "$first" -lt "$middle" ] && [ "$middle" -lt "$last" ] ||
      fail "the Shift+click range is not small, mid, big as sorted: $copied"
    if grep -q "Sub" <<<"$copied"; then fail "the folder is in the range: $copied"; fi
    shot sorted-range
    # A double-click on the folder opens it in place.
    # (Tried again on a busy machine, where two clicks can fall in one frame.)
    xdotool mousemove --window "$(window_id)" 450 "$(row_y 0)"
    sleep 0.3
    for _ in 1 2 3; do
      xdotool click --repeat 2 --delay 100 1
      sleep 1
      [ "$(xdotool getwindowname "$(window_id)" 2>/dev/null)" = Sub ] && break
    done
    wait_for_title Sub
    close_app
    ;;
  rename-in-row)
    start_display
    start_app fixture "$fixture"
    click_at 450 "$(row_y 3)"
    key F2
    shot rename-field
    xdotool type --window "$(window_id)" --delay 30 "tiny"
    key Return
    for _ in $(seq 1 30); do [ -f "$fixture/tiny.txt" ] && break; sleep 0.1; done
    [ -f "$fixture/tiny.txt" ] && [ ! -e "$fixture/small.txt" ] || fail "F2, a name and Enter did not rename in the row"
    # Renamed "tiny", the item stays the fourth row; Escape leaves its name.
    click_at 450 "$(row_y 3)"
    key F2
    xdotool type --window "$(window_id)" --delay 30 "lost"
    key Escape
    sleep 0.5
    [ -f "$fixture/tiny.txt" ] && [ ! -e "$fixture/lost.txt" ] || fail "Escape renamed the file"
    close_app
    ;;
  resize-column)
    start_display
    start_app fixture "$fixture"
    # The Name column's right edge is at name_x + 420: pressed 3 points in, dragged 60 to the right.
    edge=$((name_x + 417))
    xdotool mousemove --window "$(window_id)" "$edge" "$header_y"
    sleep 0.3
    xdotool mousedown 1
    for dx in 10 20 30 40 50 60; do
      xdotool mousemove --window "$(window_id)" $((edge + dx)) "$header_y"
      sleep 0.1
    done
    xdotool mouseup 1
    sleep 0.4
    shot resized
    close_app
    grep -q "^native_details_column_widths=name=480;" "$settings" ||
      fail "the dragged width was not kept: $(grep native_details_column_widths "$settings" || true)"
    ;;
  themes)
    start_display
    for theme in light dark high-contrast; do
      start_app fixture "$fixture" --theme "$theme"
      click_at 450 "$(row_y 1)"
      shot "details-$theme"
      close_app
    done
    ZQM_LANGUAGE=ja start_app fixture "$fixture"
    shot details-japanese
    close_app
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
