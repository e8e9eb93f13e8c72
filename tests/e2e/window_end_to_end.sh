#!/usr/bin/env bash
# End-to-end checks of quillmere-native in a real window on a private Xvfb.
# Usage: window_end_to_end.sh PROGRAM CASE
#   opens-and-keeps-settings  open a fixture folder, check title and pixels,
#                             close, check the settings, start again
#   unreadable-start-folder   a start folder that cannot be listed
#   no-display                no display at all: one line and status 1
#   dead-display              a DISPLAY with no X server behind it: the same
#   keys-act-on-the-window    Ctrl+Shift+2, Alt+Up, F5 and chords typed quickly
#   stored-theme              a theme chosen once is the theme of a plain start
#   relative-start-folder     a relative folder is read against the working directory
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
    if xdotool search --name "^${title}\$" >/dev/null 2>&1; then return 0; fi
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

# A screenshot that shows more than a flat frame: text and lines give many colours.
check_not_blank() {
  local shot="$work/$1.png"
  sleep 1
  import -window root "$shot"
  local colours
  colours=$(convert "$shot" -format '%k' info:)
  [ "$colours" -ge 20 ] || fail "the screenshot looks blank ($colours colours)"
}

# The window's id, once it is shown.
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

# A checksum of the window's lowest 40 rows: the status bar.
status_bar_sum() {
  local id geometry
  id=$(window_id)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  import -window root -crop "${WIDTH}x40+${X}+$((Y + HEIGHT - 40))" "$work/status.png"
  md5sum "$work/status.png" | cut -d' ' -f1
}

# The mean brightness of the window, 0 to 100.
window_brightness() {
  local id
  id=$(window_id)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$work/window.png"
  convert "$work/window.png" -colorspace Gray -format '%[fx:int(100*mean)]' info:
}

export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME"
settings="$XDG_CONFIG_HOME/quillmere/settings"

case "$case_name" in
  opens-and-keeps-settings)
    start_display
    fixture="$work/fixture-folder"
    mkdir -p "$fixture/Reports"
    for i in 1 2 3 4 5; do echo "line $i" >"$fixture/note-$i.txt"; done
    start_app "fixture-folder" "$fixture" --window-size 1200x800
    check_not_blank first
    close_app
    [ -f "$settings" ] || fail "no settings file was written"
    for key in native_details_column_widths native_details_column_visibility native_details_column_order \
      native_quick_access_pinned_paths native_favorite_folder_paths native_recent_folders native_search_history \
      native_theme_mode native_preferred_icon_view_mode native_global_file_view_mode_v1 \
      native_preview_details_split_height native_navigation_favorites_split_height native_preview_text_font_size \
      native_preview_pane_visible native_details_pane_visible native_navigation_pane_visible \
      native_navigation_home_section_mode native_navigation_quick_access_section_mode \
      native_navigation_favorites_section_mode native_navigation_libraries_section_mode \
      native_folder_options_start_location native_folder_options_browse_folders native_folder_options_privacy \
      native_folder_options_view native_per_folder_view_modes_v1 native_folder_options_search; do
      grep -q "^${key}=" "$settings" || fail "the settings miss $key"
    done
    grep -qx "native_recent_folders=$fixture" "$settings" || fail "the fixture is not the recent folder"
    # Started with no folder, the window returns to the most recent folder.
    cd /
    start_app "fixture-folder"
    check_not_blank second
    close_app
    ;;
  unreadable-start-folder)
    start_display
    start_app "missing-folder" "$work/missing-folder"
    check_not_blank unreadable
    close_app
    [ -f "$settings" ] || fail "no settings file was written"
    if grep -q "missing-folder" "$settings"; then fail "an unreadable folder became a recent folder"; fi
    ;;
  no-display)
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$app" "$work" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 1 ] || fail "expected exit status 1, got $status"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "expected one line, got: $(cat "$work/err")"
    grep -q '^failed to run native quillmere: ' "$work/err" || fail "unexpected message: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "unexpected output: $(cat "$work/out")"
    ;;
  dead-display)
    # A display name with no X server behind it (and none for Wayland).
    status=0
    env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:119 "$app" "$work" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 1 ] || fail "expected exit status 1, got $status"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "expected one line, got: $(cat "$work/err")"
    grep -q '^failed to run native quillmere: cannot connect to the display :119$' "$work/err" ||
      fail "unexpected message: $(cat "$work/err")"
    ;;
  keys-act-on-the-window)
    start_display
    fixture="$work/parent/fixture-folder"
    mkdir -p "$fixture/inner"
    for i in 1 2 3; do echo "line $i" >"$fixture/note-$i.txt"; done
    start_app "fixture-folder" "$fixture" --window-size 1000x760
    sleep 0.5
    id=$(window_id)
    # Control+Shift+2: the large icons for this folder, kept for the next run.
    xdotool key --window "$id" ctrl+shift+2
    sleep 0.3
    # F5 refreshes: the status bar says so; a key bound to nothing changes nothing.
    before=$(status_bar_sum)
    xdotool key --window "$id" F7
    sleep 0.4
    [ "$(status_bar_sum)" = "$before" ] || fail "an unbound key changed the status bar"
    xdotool key --window "$id" F5
    sleep 0.4
    [ "$(status_bar_sum)" != "$before" ] || fail "F5 left the status bar as it was"
    # Alt+Up goes up, Alt+Left back; chords typed 12 ms apart all act.
    xdotool key --window "$id" alt+Up
    wait_for_title "parent"
    xdotool key --window "$id" alt+Left
    wait_for_title "fixture-folder"
    for _ in $(seq 1 12); do
      xdotool key --delay 12 --window "$id" alt+Up alt+Left
      sleep 0.15
    done
    wait_for_title "fixture-folder"
    xdotool key --delay 12 --window "$id" alt+Up alt+Left alt+Up
    wait_for_title "parent"
    close_app
    grep -q "^native_per_folder_view_modes_v1=large-icons	$fixture\$" "$settings" ||
      fail "the view mode was not kept: $(grep per_folder "$settings")"
    ;;
  stored-theme)
    start_display
    fixture="$work/themed"
    mkdir -p "$fixture"
    start_app "themed" "$fixture" --theme dark --window-size 900x760
    sleep 0.5
    dark=$(window_brightness)
    close_app
    grep -qx "native_theme_mode=dark" "$settings" || fail "the dark theme was not stored"
    start_app "themed" --window-size 900x760
    sleep 0.5
    [ "$(window_brightness)" -le "$((dark + 5))" ] || fail "a plain start did not show the stored dark theme"
    [ "$(window_brightness)" -lt 40 ] || fail "the window is not dark ($(window_brightness))"
    close_app
    start_app "themed" "$fixture" --theme light --window-size 900x760
    sleep 0.5
    [ "$(window_brightness)" -gt 60 ] || fail "the command line's light theme did not hold"
    close_app
    ;;
  relative-start-folder)
    start_display
    mkdir -p "$work/place/Documents"
    cd "$work/place"
    start_app "Documents" Documents --window-size 900x760
    sleep 0.5
    xdotool key --window "$(window_id)" alt+Up
    wait_for_title "place"
    close_app
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
