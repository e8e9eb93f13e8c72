#!/usr/bin/env bash
# The system dialogs in a real window on a private Xvfb, opened by their keys
# and closed by their buttons or Escape; what the window shows is read back
# from its screenshots (read_words.py).
# Usage: system_dialogs_end_to_end.sh PROGRAM CASE [SHOTS_FOLDER]
#   about              F1 shows the version and Check for Updates; OK closes it
#   connect-to-server  Ctrl+K shows Connect to Server; Escape closes it
#   view-options       Ctrl+J shows the General, View and Search pages; Cancel closes it
# With SHOTS_FOLDER the screenshots are kept there.
set -euo pipefail

app=$1
case_name=$2
shots=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$(dirname "$0")/e2e_lib.sh"
e2e_init system-dialogs

e2e_on_failure() {
  if [ -n "$shots" ]; then cp "$work"/*.png "$shots"/ 2>/dev/null || true; fi
}

# The words of the whole window in shot NAME, one "CX CY TEXT" a line.
words() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  python3 "$here/read_words.py" "$work/$1.png" "$X" "$Y" "$WIDTH" "$HEIGHT"
}

# The words of shot NAME joined into one line, in reading order.
text_of() {
  words "$1" | cut -d' ' -f3- | tr '\n' ' '
}

# Shoots until the window shows TEXT (a line's words joined), at most ~10 s.
wait_for_text() {
  local name=$1 text=$2
  for _ in $(seq 1 15); do
    shot "$name" 0.5
    if text_of "$name" | grep -qF -- "$text"; then return 0; fi
  done
  return 1
}

# Shoots until TEXT is gone from the window, at most ~10 s.
wait_for_no_text() {
  local name=$1 text=$2
  for _ in $(seq 1 15); do
    shot "$name" 0.5
    if ! text_of "$name" | grep -qF -- "$text"; then return 0; fi
  done
  return 1
}

# The centre of the last word WORD the window shows, as "X Y" (shot NAME,
# taken again until the word is read, at most ~10 s).
word_at() {
  local found
  for _ in $(seq 1 15); do
    shot "$1" 0.5
    found=$(words "$1" | awk -v w="$2" '$3 == w { x = $1; y = $2 } END { if (x != "") print x, y }')
    if [ -n "$found" ]; then
      echo "$found"
      return 0
    fi
  done
}

start_display 1920x1200
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME" "$work/folder"
echo "notes" >"$work/folder/notes.txt"
start_app_window --theme "${THEME:-light}" "$work/folder"
sleep 1.5
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true

case "$case_name" in
  about)
    keys F1
    wait_for_text about "Version" || fail "About did not show the version"
    text_of about | grep -qF "Check for Updates" || fail "About has no Check for Updates button"
    read -r ok_x ok_y <<<"$(word_at about OK)"
    [ -n "${ok_x:-}" ] || fail "About's OK button was not found"
    press_at "$ok_x" "$ok_y"
    wait_for_no_text closed "Check for Updates" || fail "OK did not close About"
    ;;
  connect-to-server)
    keys ctrl+k
    wait_for_text connect "Connect to Server" || fail "Ctrl+K did not open Connect to Server"
    key Escape
    wait_for_no_text closed "Choose a server" || fail "Escape did not close Connect to Server"
    ;;
  view-options)
    keys ctrl+j
    wait_for_text options "Search" || fail "Ctrl+J did not open View Options"
    text_of options | grep -qF "General" || fail "View Options has no General page"
    read -r cancel_x cancel_y <<<"$(word_at options Cancel)"
    [ -n "${cancel_x:-}" ] || fail "View Options' Cancel button was not found"
    press_at "$cancel_x" "$cancel_y"
    wait_for_no_text closed "General" || fail "Cancel did not close View Options"
    ;;
  *) fail "unknown case $case_name" ;;
esac
close_app
echo "PASS: $case_name"
