#!/usr/bin/env bash
# End-to-end checks of quillmere-native in a real window on a private Xvfb.
# Usage: window_end_to_end.sh PROGRAM CASE
#   opens-and-keeps-settings  open a fixture folder, check title and pixels,
#                             close, check the settings, start again
#   unreadable-start-folder   a start folder that cannot be listed
#   no-display                no display at all: one line and status 1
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
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
