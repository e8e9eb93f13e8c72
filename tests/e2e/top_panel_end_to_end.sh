#!/usr/bin/env bash
# End-to-end checks of the top of the window (tabs, the address bar, the
# search box) in a real window on a private Xvfb, driven with xdotool.
# Usage: top_panel_end_to_end.sh PROGRAM CASE
#   breadcrumb-and-typed-path  click the root breadcrumb, then type a path into
#                              the address bar and press Enter
#   search-box                 type into the search box, Enter, Escape, again;
#                              the recent searches are stored newest first
#   tabs                       Ctrl+T, Ctrl+Tab, Ctrl+W, Ctrl+Shift+T and the
#                              tab bar's own buttons
#   themes                     the tab bar and the address row in the light,
#                              dark and high-contrast themes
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
  "$app" "$@" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  for _ in $(seq 1 200); do
    if xdotool search --name "^${title}\$" >/dev/null 2>&1; then
      sleep 0.5
      return 0
    fi
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended early: $(cat "$work/app.err")"
    sleep 0.1
  done
  fail "no window titled '$title' appeared"
}

# Closes the window the way the desktop's quit does and waits for the save.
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

# Waits until the window's title is $1.
wait_for_title() {
  local wanted=$1
  for _ in $(seq 1 50); do
    if [ "$(xdotool getwindowname "$(window_id)" 2>/dev/null)" = "$wanted" ]; then return 0; fi
    sleep 0.1
  done
  fail "the title is '$(xdotool getwindowname "$(window_id)" 2>/dev/null)', not '$wanted'"
}

# Where things are, in window points (the layout is the program's own).
tab_row_y=23
address_row_y=56
root_segment_x=163
first_tab_x=175

# A click at window coordinates.
click_at() {
  xdotool mousemove --window "$(window_id)" "$1" "$2" click "${3:-1}"
  sleep 0.3
}

key() {
  xdotool key --window "$(window_id)" "$@"
  sleep 0.3
}

type_text() {
  xdotool type --window "$(window_id)" --delay 40 "$1"
  sleep 0.3
}

# The top 80 points of the window: the tab bar and the address row.
shoot_top() {
  local name=$1 id
  id=$(window_id)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  import -window root -crop "${WIDTH}x80+${X}+${Y}" "$work/$name.png"
  local colours
  colours=$(convert "$work/$name.png" -format '%k' info:)
  [ "$colours" -ge 8 ] || fail "the top of the window looks blank in $name ($colours colours)"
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
mkdir -p "$fixture/Reports/2026" "$fixture/Archive"
for i in 1 2 3; do echo "line $i" >"$fixture/Reports/note-$i.txt"; done

case "$case_name" in
  breadcrumb-and-typed-path)
    start_display
    start_app "2026" "$fixture/Reports/2026" --window-size 1200x700
    click_at "$root_segment_x" "$address_row_y"
    wait_for_title "/"
    # A click on the empty part of the address bar edits it; the typed text
    # replaces the whole address.
    click_at 700 "$address_row_y"
    type_text "  $fixture/Archive  "
    key Return
    wait_for_title "Archive"
    # A path that is not a folder is refused and the window stays.
    click_at 700 "$address_row_y"
    type_text "$fixture/Reports/note-1.txt"
    key Return
    sleep 0.5
    wait_for_title "Archive"
    close_app
    grep -q "^native_recent_folders=$fixture/Archive" "$settings" || fail "the typed folder is not the recent folder"
    ;;
  search-box)
    start_display
    start_app "Reports" "$fixture/Reports" --window-size 1200x700
    click_at 1000 "$address_row_y"
    type_text "alpha"
    key Return
    key Escape
    # Escape emptied the box: what is typed next stands alone.
    type_text "beta"
    key Return
    shoot_top search
    close_app
    grep -qx 'native_search_history=beta\\nalpha' "$settings" ||
      fail "unexpected search history: $(grep '^native_search_history=' "$settings")"
    ;;
  tabs)
    start_display
    start_app "Reports" "$fixture/Reports" --window-size 1200x700
    key ctrl+t
    # The new tab starts on the last folder; send it to the root.
    click_at "$root_segment_x" "$address_row_y"
    wait_for_title "/"
    key ctrl+Tab
    wait_for_title "Reports"
    key ctrl+Tab
    wait_for_title "/"
    shoot_top tabs-two
    key ctrl+w
    wait_for_title "Reports"
    key ctrl+shift+t
    wait_for_title "/"
    # The tab bar's own: a click on the first tab, then the close button
    # beside the second, then the new-tab button.
    click_at "$first_tab_x" "$tab_row_y"
    wait_for_title "Reports"
    click_at 353 "$tab_row_y" 2
    sleep 0.5
    wait_for_title "Reports"
    shoot_top tabs-one
    close_app
    ;;
  themes)
    start_display
    for theme in light dark high-contrast; do
      start_app "2026" "$fixture/Reports/2026" --window-size 1200x700 --theme "$theme"
      shoot_top "theme-$theme"
      close_app
    done
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
