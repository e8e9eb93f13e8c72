#!/usr/bin/env bash
# The file-operation dialogs in a real window on a private Xvfb, driven with
# xdotool; the dialogs' buttons are found on screenshots (find_buttons.py).
# Usage: dialogs_end_to_end.sh PROGRAM CASE [SHOTS_FOLDER]
#   delete-confirmation  Delete on a selected file asks; Yes moves it to the Trash
#   paste-keep-both      pasting onto an existing name asks; Keep both makes "name 2"
#   progress-cancel      a 1 GiB copy shows its progress; Cancel leaves nothing behind
#   keyboard-only        the keyboard alone: Enter answers the delete confirmation, a long path is
#                        typed into the address bar, Tab and Space keep both in a paste conflict; a
#                        row's hover text goes when the pointer leaves the window
# With SHOTS_FOLDER the screenshots are kept there.
set -euo pipefail

app=$1
case_name=$2
shots=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$(dirname "$0")/e2e_lib.sh"
e2e_init dialogs

e2e_on_failure() {
  if [ -n "$shots" ]; then cp "$work"/*.png "$shots"/ 2>/dev/null || true; fi
}

start_app() {
  export HOME="$work/home"
  export XDG_DATA_HOME="$HOME/.local/share"
  mkdir -p "$HOME"
  start_app_window --theme "${THEME:-light}" "$1"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  centre_x=$((X + WIDTH / 2))
  centre_y=$((Y + HEIGHT / 2))
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
}

# The buttons in a box around the window's centre, moved by DY.
buttons() {
  local name=$1 dy=$2 half_w=$3 half_h=$4 min_width=${5:-60}
  python3 "$here/find_buttons.py" "$work/$name.png" $((centre_x - half_w)) $((centre_y + dy - half_h)) \
    $((half_w * 2)) $((half_h * 2)) "$min_width"
}

wait_for() {
  for _ in $(seq 1 600); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}

start_display 1920x1200
folder="$work/folder"
mkdir -p "$folder"

case "$case_name" in
  delete-confirmation)
    echo "report" >"$folder/report.txt"
    start_app "$folder"
    select_item report
    keys Delete
    for _ in $(seq 1 80); do  # a busy machine draws the dialog later
      shot asking 0.5
      mapfile -t found < <(buttons asking 0 240 110 | awk '$4 >= 22')
      [ "${#found[@]}" -lt 2 ] || break
    done
    [ "${#found[@]}" -ge 2 ] || fail "the confirmation's two buttons were not found: ${found[*]:-none}"
    # The row reads Yes, No: Yes is the left one of the bottom pair.
    read -r yes_x yes_y _ _ <<<"${found[-2]}"
    # While it asks, nothing is deleted and the keys are the dialog's.
    keys F5
    [ -f "$folder/report.txt" ] || fail "the file went before Yes"
    press_at "$yes_x" "$yes_y"
    wait_for '[ ! -e "$folder/report.txt" ]' || fail "Yes did not move the file away"
    wait_for 'ls "$XDG_DATA_HOME/Trash/files" 2>/dev/null | grep -q report' || fail "the file is not in the Trash"
    shot done
    ;;
  paste-keep-both)
    echo "incoming" >"$folder/notes.txt"
    mkdir -p "$folder/target"
    echo "existing" >"$folder/target/notes.txt"
    start_app "$folder"
    select_item notes
    keys ctrl+c
    # Into the target folder through the address bar before pasting (typing
    # its name right after the copy can still reach the list as part of the
    # first name's type-ahead on a busy machine).
    sleep 1.5
    keys ctrl+l
    xdotool type --window "$wid" --delay 40 "$folder/target"
    shot typed 0.5
    keys Return
    wait_for '[ "$(xdotool getwindowname "$wid" 2>/dev/null)" = target ]' || fail "the target folder did not open"
    sleep 1
    keys ctrl+v
    # The three choices are the 42-point-high buttons as wide as the content.
    for _ in $(seq 1 80); do  # a busy machine draws the dialog later
      shot asking 0.6
      mapfile -t found < <(buttons asking 0 240 380 300 | awk '$4 >= 34')
      [ "${#found[@]}" -lt 3 ] || break
    done
    [ "${#found[@]}" -ge 3 ] || fail "the three choices were not found: ${found[*]:-none}"
    # Replace, Skip, Keep both from the top.
    read -r keep_x keep_y _ _ <<<"${found[2]}"
    press_at "$keep_x" "$keep_y"
    wait_for '[ -f "$folder/target/notes 2.txt" ]' || fail "Keep both made no \"notes 2.txt\": $(ls "$folder/target")"
    [ "$(cat "$folder/target/notes.txt")" = existing ] || fail "the existing item changed"
    [ "$(cat "$folder/target/notes 2.txt")" = incoming ] || fail "the kept copy is not the pasted item"
    shot done
    ;;
  progress-cancel)
    mkdir -p "$folder/target"
    head -c $((1024 * 1024 * 1024)) /dev/urandom >"$folder/big.bin"
    start_app "$folder"
    select_item big
    keys ctrl+c
    select_item target
    keys Return
    sleep 1
    # The copy of 1 GiB takes well under a second here: the pointer waits
    # where Cancel will be (right of the centre, 120 points up, at the
    # button row) and presses as soon as the dialog shows; the buttons found
    # on the screenshot then confirm where Cancel was.
    xdotool mousemove $((centre_x + 162)) $((centre_y - 62))
    xdotool key --window "$wid" ctrl+v
    sleep 0.1
    xdotool mousemove $((centre_x + 163)) $((centre_y - 62))
    # Pressed again and again from the start: the dialog shows 200 ms into
    # the copy (later on a busy machine) and takes the first press after;
    # before and after it, the presses land on the empty folder.
    for press in $(seq 1 20); do
      xdotool mousedown 1
      sleep 0.06
      xdotool mouseup 1
      sleep 0.06
      if [ "$press" = 3 ]; then import -window root "$work/copying.png"; fi
    done
    if [ -n "$shots" ]; then cp "$work/copying.png" "$shots/$case_name-copying.png"; fi
    # When the screenshot caught the dialog, Cancel is where the pointer pressed.
    mapfile -t found < <(buttons copying -120 230 140 | awk '$4 >= 22')
    if [ "${#found[@]}" -ge 2 ]; then
      read -r cancel_x cancel_y _ _ <<<"${found[-1]}"
      [ $((cancel_x - centre_x - 163)) -le 40 ] && [ $((centre_x + 163 - cancel_x)) -le 40 ] ||
        fail "Cancel is not where the pointer pressed: $cancel_x,$cancel_y"
    fi
    wait_for '[ -z "$(ls -A "$folder/target")" ]' || fail "Cancel left something behind: $(ls -A "$folder/target")"
    sleep 1
    [ -z "$(ls -A "$folder/target")" ] || fail "something appeared after Cancel: $(ls -A "$folder/target")"
    shot done
    ;;
  keyboard-only)
    echo "report" >"$folder/report.txt"
    echo "incoming" >"$folder/notes.txt"
    # A folder 425 characters deep in the path, to be typed into the address bar.
    target="$folder"
    while [ $((${#target} + 37)) -le 400 ]; do target="$target/a-rather-long-folder-name-for-typing"; done
    target="$target/$(head -c $((424 - ${#target})) /dev/zero | tr '\0' z)"
    mkdir -p "$target"
    echo "existing" >"$target/notes.txt"
    [ "${#target}" -eq 425 ] || fail "the path is ${#target} characters long"
    start_app "$folder"
    # The delete confirmation opens on Yes: Enter moves the file to the Trash.
    select_item report
    keys Delete
    shot asking 0.8
    keys Return
    wait_for '[ ! -e "$folder/report.txt" ]' || fail "Enter on the confirmation did not move the file away"
    wait_for 'ls "$XDG_DATA_HOME/Trash/files" 2>/dev/null | grep -q report' || fail "the file is not in the Trash"

    # A row's hover text shows, and goes when the pointer leaves the window
    # (the row clicked first: the server then keeps its pointer over it).
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    # The second row, notes.txt (the long folder's row is the first).
    row_y=$((Y + 151))
    row_x=$((X + 470))
    # The picture to compare with is taken with the row already selected and
    # the delete's toast (3 s) gone, so that only the hover text can differ.
    xdotool mousemove "$row_x" "$row_y" click 1
    xdotool mousemove $((row_x + 200)) $((row_y + 100))
    sleep 3.5
    import -window root -crop 320x110+$((row_x + 10))+$((row_y + 14)) "$work/before-hover.png"
    # The pointer rests on the row (moving by a point now and then) until the
    # hover text shows; then it leaves the window until the text is gone.
    changed_pixels() {
      import -window root -crop 320x110+$((row_x + 10))+$((row_y + 14)) "$work/$1.png"
      compare -metric AE "$work/before-hover.png" "$work/$1.png" null: 2>&1 || true
    }
    hover_step=0
    poll_until 'hover_step=$((hover_step + 1)) && xdotool mousemove $((row_x + hover_step % 2)) "$row_y" &&
      shown=$(changed_pixels hover) && [ "${shown%% *}" -gt 500 ]' 30 ||
      fail "no hover text showed over the row ($shown pixels changed)"
    xdotool mousemove $((X - 40)) "$row_y"
    poll_until 'left=$(changed_pixels left) && [ "${left%% *}" -lt 50 ]' 30 ||
      fail "the hover text stayed after the pointer left the window ($left pixels)"

    select_item notes
    keys ctrl+c
    sleep 1.5
    keys ctrl+l
    # Typed quickly: every character a frame takes goes into the field.
    xdotool type --window "$wid" --delay 4 "$target"
    keys Return
    wait_for '[ "$(xdotool getwindowname "$wid" 2>/dev/null)" = "$(basename "$target")" ]' ||
      fail "the typed path did not open: the title is $(xdotool getwindowname "$wid")"
    sleep 1
    # The conflict opens on Replace: Tab, Tab to Keep both, Space presses it.
    keys ctrl+v
    sleep 1
    shot conflict 0.3
    keys Tab
    keys Tab
    shot keep-both-focused 0.3
    keys space
    wait_for '[ -f "$target/notes 2.txt" ]' || fail "Keep both made no \"notes 2.txt\": $(ls "$target")"
    [ "$(cat "$target/notes.txt")" = existing ] || fail "the existing item changed"
    [ "$(cat "$target/notes 2.txt")" = incoming ] || fail "the kept copy is not the pasted item"
    shot done
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
kill -TERM "$app_pid"
wait "$app_pid" || true
app_pid=""
echo "PASS: $case_name"
