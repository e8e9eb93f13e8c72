#!/usr/bin/env bash
# End-to-end checks of shortcuts in quillmere-native on a private Xvfb: the
# shortcuts are made by the program's own writer, then opened by a
# double-click on their row.
# Usage: shortcut_end_to_end.sh PROGRAM MAKE_SHORTCUT CASE
#   folder-shortcut  the ".lnk" of a folder opens the folder in the window
#   file-shortcut    the ".lnk" of a file opens it in its default application
#                    (a private desktop entry that records its arguments)
#   broken-shortcut  the ".lnk" of a removed folder shows an error and stays
set -euo pipefail

app=$1
make_shortcut=$2
case_name=$3
source "$(dirname "$0")/e2e_lib.sh"
e2e_init shortcut-e2e

# Starts the program on a folder and waits for its window, titled $1.
window=""
start_app() {
  start_app_titled "$@"
  window=$(xdotool search --name "^$1\$" 2>/dev/null | head -n1)
}

# A double-click on the first row of the list, right of the navigation pane
# (a quarter of the window's width).
double_click_first_row() {
  sleep 1
  xdotool mousemove --window "$window" 400 124
  sleep 0.3
  xdotool click --repeat 2 --delay 100 1
}

status_bar() {
  import -window root "$work/$1-full.png"
  # The status line along the bottom of the 1200 x 800 window at (40, 112).
  convert "$work/$1-full.png" -crop 1100x30+40+870 "$work/$1.png"
}

export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config"
export XDG_DATA_HOME="$work/data"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications"

# The items, their shortcuts, and one folder per case holding only the ".lnk".
targets="$work/targets"
mkdir -p "$targets/Reports" "$targets/Gone"
echo "notes" >"$targets/notes.txt"
for item in Reports notes.txt Gone; do
  shortcut=$("$make_shortcut" "$targets/$item") || fail "no shortcut of $item"
  [ -L "$shortcut" ] && [ -f "$shortcut.lnk" ] && [ -f "$shortcut.alias" ] || fail "the three items of $shortcut"
done
rmdir "$targets/Gone"
opened="$work/opened"

case "$case_name" in
  folder-shortcut)
    mkdir "$work/case" && mv "$targets/Reports - Alias.lnk" "$work/case/"
    start_display
    start_app case "$work/case" --window-size 1200x800
    double_click_first_row
    wait_for_title Reports
    ;;
  file-shortcut)
    cat >"$work/record.sh" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" > "$opened"
SCRIPT
    chmod +x "$work/record.sh"
    printf '[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%f\nMimeType=text/plain;\n' "$work/record.sh" \
      >"$XDG_DATA_HOME/applications/quillmere-recorder.desktop"
    printf '[Default Applications]\ntext/plain=quillmere-recorder.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"
    mkdir "$work/case" && mv "$targets/notes.txt - Alias.lnk" "$work/case/"
    start_display
    start_app case "$work/case" --window-size 1200x800
    double_click_first_row
    for _ in $(seq 1 600); do
      [ -s "$opened" ] && break
      sleep 0.1
    done
    [ "$(cat "$opened" 2>/dev/null)" = "$targets/notes.txt" ] || fail "the default application got '$(cat "$opened" 2>/dev/null)'"
    [ "$(xdotool getwindowname "$window")" = case ] || fail "the window left its folder"
    ;;
  broken-shortcut)
    mkdir "$work/case" && mv "$targets/Gone - Alias.lnk" "$work/case/"
    start_display
    start_app case "$work/case" --window-size 1200x800
    sleep 1
    status_bar before
    double_click_first_row
    # The error text appears after the item count.
    poll_until 'status_bar after && difference=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true) &&
      [ "${difference%% *}" -gt 50 ] 2>/dev/null' 60 || fail "no error appeared in the status bar ($difference)"
    [ "$(xdotool getwindowname "$window")" = case ] || fail "the window left its folder"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
kill -TERM "$app_pid"
wait "$app_pid" || fail "the program exited with an error: $(cat "$work/app.err")"
app_pid=""
echo "ok: $case_name"
