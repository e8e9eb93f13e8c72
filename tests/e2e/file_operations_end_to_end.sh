#!/usr/bin/env bash
# File operations in a real window of quillmere-native on a private Xvfb,
# driven with the keys and the pointer as a user would.
# Usage: file_operations_end_to_end.sh PROGRAM CASE
#   copy-paste-undo      Ctrl+C a folder, Ctrl+V it into a sibling, Ctrl+Z takes the copy away
#   delete-and-restore   Delete and Yes move a file to the Trash, Ctrl+Z brings it back; deleted
#                        again, the Trash view restores it to its folder
#   rename-with-f2       F2, a new name and Enter rename a file; Escape leaves another as it was;
#                        Ctrl+Z gives the old name back
#   compress-and-extract the context menu's Compress to ZIP file on two files, then Extract All of the archive
#   close-while-copying  closing the window while a large copy runs leaves no partial copy
set -euo pipefail

app=$1
case_name=$2
source "$(dirname "$0")/e2e_lib.sh"
e2e_init ops-e2e

e2e_on_failure() {
  if [ -n "${DISPLAY:-}" ] && [ -n "${QUILLMERE_E2E_SHOTS:-}" ]; then
    import -window root "$QUILLMERE_E2E_SHOTS/failure-$case_name.png" 2>/dev/null || true
  fi
}

# Starts the program with the given arguments and waits for a window titled $1.
start_app() {
  start_app_titled "$1" "${@:2}" --window-size 1000x700
  sleep 0.5
}

# Clicks the delete confirmation's Yes: the left one of the two buttons at
# the bottom of the dialog at the window's centre, found on a screenshot.
click_yes() {
  local id shot="$work/yes.png"
  id=$(window_id)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  local cx=$((X + WIDTH / 2)) cy=$((Y + HEIGHT / 2))
  local found
  # Shot again until the confirmation is drawn (a busy machine draws it later).
  poll_until 'import -window root "$shot" && found=$(python3 "$(dirname "$0")/find_buttons.py" "$shot" \
    $((cx - 240)) $((cy - 110)) 480 220 | awk '"'"'$4 >= 22'"'"' | tail -n2 | head -n1) && [ -n "$found" ]' 60 ||
    fail "the confirmation's Yes button was not found"
  local x y
  read -r x y _ _ <<<"$found"
  press_at "$x" "$y"
}

# Types a name into the Items view's type-ahead, after the last one timed out.
select_by_typing() {
  sleep 1.2
  xdotool type --window "$(window_id)" --delay 30 "$1"
  sleep 0.4
}

# Waits up to 10 seconds for a shell condition.
wait_for() {
  local what=$1
  shift
  for _ in $(seq 1 600); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  fail "$what"
}

wait_for_title() {
  local wanted=$1
  wait_for "the title is '$(xdotool getwindowname "$(window_id)" 2>/dev/null)', not '$wanted'" \
    bash -c "[ \"\$(xdotool getwindowname $(window_id) 2>/dev/null)\" = '$wanted' ]"
}

# A point in the window, in window coordinates.
click_at() {
  local id
  id=$(window_id)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove "$((X + $1))" "$((Y + $2))"
  sleep 0.2
  xdotool click "${3:-1}"
  sleep 0.4
}

# Opens the context menu at (x, y) and clicks the row holding WORD, read
# from a screenshot of the menu (it opens right of and below the pointer).
# The reader may take the edge of a row's icon for a mark before the word.
pick_from_menu() {
  local x=$1 y=$2 word=$3 at=""
  click_at "$x" "$y" 3
  for _ in $(seq 1 60); do  # a busy machine draws the menu later
    sleep 0.4
    import -window root "$work/menu.png"
    eval "$(xdotool getwindowgeometry --shell "$(window_id)")"
    at=$(python3 "$(dirname "$0")/read_words.py" "$work/menu.png" "$((X + x))" "$((Y + y))" 300 520 |
      awk -v w="$word" '{ t = $3; sub(/^[^[:alnum:]]+/, "", t) } t == w { print $1, $2; exit }')
    [ -z "$at" ] || break
  done
  [ -n "$at" ] || fail "the context menu has no row with \"$word\""
  local sx sy
  read -r sx sy <<<"$at"
  xdotool mousemove "$sx" "$sy"
  sleep 0.2
  xdotool click 1
  sleep 0.4
}

shot() {
  if [ -n "${QUILLMERE_E2E_SHOTS:-}" ]; then import -window root "$QUILLMERE_E2E_SHOTS/$case_name-$1.png"; fi
}

export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config"
export XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME"
trash="$XDG_DATA_HOME/Trash/files"

case "$case_name" in
  copy-paste-undo)
    start_display
    parent="$work/parent"
    mkdir -p "$parent/Reports/inner" "$parent/Archive"
    for i in 1 2 3; do echo "report $i" >"$parent/Reports/report-$i.txt"; done
    echo "deep" >"$parent/Reports/inner/deep.txt"
    start_app "parent" "$parent"
    select_by_typing "Rep"
    key ctrl+c
    select_by_typing "Arc"
    key Return
    wait_for_title "Archive"
    key ctrl+v
    wait_for "the folder was not pasted" test -f "$parent/Archive/Reports/inner/deep.txt"
    poll_until 'diff -r "$parent/Reports" "$parent/Archive/Reports" >/dev/null' 60 ||
      fail "the copy differs from its source: $(diff -r "$parent/Reports" "$parent/Archive/Reports" 2>&1)"
    shot pasted
    key ctrl+z
    wait_for "Ctrl+Z left the copy" bash -c "[ ! -e '$parent/Archive/Reports' ]"
    [ -f "$parent/Reports/inner/deep.txt" ] || fail "undo touched the source"
    # Ctrl+Y pastes it again.
    sleep 0.5
    key ctrl+y
    wait_for "Ctrl+Y did not redo the copy" test -f "$parent/Archive/Reports/report-2.txt"
    close_app
    ;;
  delete-and-restore)
    start_display
    folder="$work/desk"
    mkdir -p "$folder"
    echo "keep me" >"$folder/note.txt"
    echo "other" >"$folder/other.txt"
    start_app "desk" "$folder"
    select_by_typing "note"
    key Delete
    shot confirmation
    click_yes
    wait_for "Delete did not move the file" bash -c "[ ! -e '$folder/note.txt' ]"
    wait_for "the file is not in the Trash" test -f "$trash/note.txt"
    key ctrl+z
    wait_for "Ctrl+Z did not restore the file" test -f "$folder/note.txt"
    grep -qx "keep me" "$folder/note.txt" || fail "the restored file changed"
    # Escape at the confirmation leaves the file.
    select_by_typing "note"
    key Delete
    key Escape
    sleep 0.5
    [ -f "$folder/note.txt" ] || fail "Escape deleted the file"
    select_by_typing "note"
    key Delete
    click_yes
    wait_for "the second delete did not move the file" test -f "$trash/note.txt"
    close_app
    # The Trash view: the item, selected with Ctrl+A, goes back by the context menu's Restore.
    start_app "Trash" trash
    shot trash
    key ctrl+a
    pick_from_menu 500 152 Restore
    wait_for "the Trash view did not restore the file" test -f "$folder/note.txt"
    [ ! -e "$trash/note.txt" ] || fail "the restored file is still in the Trash"
    close_app
    ;;
  rename-with-f2)
    start_display
    folder="$work/drafts"
    mkdir -p "$folder"
    echo "text" >"$folder/draft.txt"
    echo "text" >"$folder/keep.txt"
    start_app "drafts" "$folder"
    select_by_typing "draft"
    key F2
    shot editor
    # The name before the extension is selected: typing replaces it.
    xdotool type --window "$(window_id)" --delay 30 "final"
    sleep 0.3
    key Return
    wait_for "F2 and Enter did not rename" test -f "$folder/final.txt"
    [ ! -e "$folder/draft.txt" ] || fail "the old name is still there"
    select_by_typing "keep"
    key F2
    xdotool type --window "$(window_id)" --delay 30 "lost"
    key Escape
    sleep 0.5
    [ -f "$folder/keep.txt" ] && [ ! -e "$folder/lost.txt" ] || fail "Escape renamed the file"
    # A name with a slash is refused and the editor keeps the text.
    select_by_typing "keep"
    key F2
    xdotool type --window "$(window_id)" --delay 30 "a/b"
    key Return
    sleep 0.5
    [ -f "$folder/keep.txt" ] || fail "a refused name moved the file"
    key Escape
    key ctrl+z
    wait_for "Ctrl+Z did not give the old name back" test -f "$folder/draft.txt"
    close_app
    ;;
  compress-and-extract)
    start_display
    folder="$work/box"
    mkdir -p "$folder"
    echo "alpha" >"$folder/a.txt"
    echo "beta" >"$folder/b.txt"
    start_app "box" "$folder"
    key ctrl+a
    pick_from_menu 500 132 ZIP
    wait_for "no archive was made" bash -c "ls '$folder'/*.zip >/dev/null 2>&1"
    archive=$(ls "$folder"/*.zip | head -n1)
    listing=$(unzip -l "$archive")
    grep -q "b.txt" <<<"$listing" || fail "the archive lacks b.txt: $listing"
    shot compressed
    # The new archive, the second row, is the selection.
    pick_from_menu 500 152 Extract
    wait_for "the archive was not extracted" bash -c "find '$folder' -mindepth 2 -name b.txt | grep -q ."
    extracted=$(find "$folder" -mindepth 2 -name b.txt | head -n1)
    grep -qx "beta" "$extracted" || fail "the extracted file differs"
    shot extracted
    close_app
    ;;
  close-while-copying)
    start_display
    parent="$work/big"
    mkdir -p "$parent/source" "$parent/target"
    head -c $((1536 * 1024 * 1024)) /dev/zero >"$parent/source/large.bin"
    start_app "big" "$parent"
    select_by_typing "sou"
    key ctrl+c
    select_by_typing "tar"
    key Return
    wait_for_title "target"
    key ctrl+v
    # The copy has begun (under its temporary name) when the window closes.
    wait_for "the copy did not start" bash -c "[ -n \"\$(find '$parent/target' -mindepth 1 -print -quit)\" ]"
    closing_started=$(date +%s%N)
    close_app
    # Closing waits for the rollback a few seconds at most.
    closing_ms=$((($(date +%s%N) - closing_started) / 1000000))
    [ "$closing_ms" -lt 15000 ] || fail "closing took $closing_ms ms"
    # Either the whole copy or nothing: no partial file, no temporary name.
    leftovers=$(find "$parent/target" -mindepth 1 | wc -l)
    echo "closed in $closing_ms ms; $leftovers items left in the target"
    if [ "$leftovers" -ne 0 ]; then
      [ "$(stat -c %s "$parent/target/source/large.bin" 2>/dev/null || echo 0)" -eq $((1536 * 1024 * 1024)) ] ||
        fail "closing left a partial copy: $(find "$parent/target" -mindepth 1)"
    fi
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
