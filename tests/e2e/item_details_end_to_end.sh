#!/usr/bin/env bash
# The item details in a real window on a private Xvfb, driven with xdotool;
# what the window shows is read back from its screenshots (read_words.py).
# Usage: item_details_end_to_end.sh PROGRAM CASE [SHOTS_FOLDER]
#   details-pane         the details pane: nothing selected, then a file's seven rows
#   folder-information   the preview pane's information on a folder: its sizes and
#                        contents grow to find's totals
#   properties           Properties on a file: its three tabs clicked, OK closes
#   properties-drive     Properties on "/" in This PC: the drive rows and the usage bar
#   looks-dark, looks-high-contrast, looks-japanese
#                        the details pane's rows, Properties on a file and on "/" in
#                        the dark and high-contrast themes and in Japanese: the texts
#                        of the look, the usage bar, the selected tab readable
# With SHOTS_FOLDER the screenshots are kept there.
set -euo pipefail

app=$1
case_name=$2
shots=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
e2e_pause=0.4
source "$(dirname "$0")/e2e_lib.sh"
e2e_init details

e2e_on_failure() {
  if [ -n "$shots" ]; then cp "$work"/*.png "$shots"/ 2>/dev/null || true; fi
}

start_app() {
  export HOME="$work/home"
  mkdir -p "$HOME"
  start_app_window --theme "${THEME:-light}" "$@"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  # The right-hand pane: the right quarter of the window, below the top panel.
  pane_x=$((X + WIDTH - 440))
  pane_y=$((Y + 80))
  pane_w=440
  pane_h=$((HEIGHT - 110))
  centre_x=$((X + WIDTH / 2))
  centre_y=$((Y + HEIGHT / 2))
}

# The words of a region of a shot, one "CX CY TEXT" line each.
words() {
  python3 "$here/read_words.py" "$work/$1.png" "$2" "$3" "$4" "$5"
}
pane_words() { words "$1" "$pane_x" "$pane_y" "$pane_w" "$pane_h"; }
# The dialog's region: a box around the window's centre.
dialog_words() { words "$1" $((centre_x - 420)) $((centre_y - 330)) 840 660; }
# The words as running text.
text_of() { cut -d' ' -f3- | tr '\n' ' '; }

expect_text() {
  local text=$1 what=$2
  shift 2
  for wanted in "$@"; do
    case "$text" in
      *"$wanted"*) ;;
      *) fail "$what: no \"$wanted\" in: $text" ;;
    esac
  done
}

# Takes shots of the pane until every wanted text is read (a busy machine
# draws later), then checks the last one.
expect_pane_text() {
  local name=$1 what=$2
  shift 2
  local found="" attempt missing
  for attempt in $(seq 1 60); do
    shot "$name" 0.6
    found=$(pane_words "$name" | text_of)
    missing=no
    for wanted in "$@"; do
      case "$found" in *"$wanted"*) ;; *) missing=yes ;; esac
    done
    [ "$missing" = yes ] || break
  done
  expect_text "$found" "$what" "$@"
}

# Presses and releases where the word is, in frames of their own.
click_word() {
  local found=$1 word=$2
  local at
  at=$(awk -v w="$word" '$3 == w { print $1, $2; exit }' <<<"$found")
  [ -n "$at" ] || fail "no \"$word\" to click in: $(text_of <<<"$found")"
  read -r x y <<<"$at"
  press_at "$x" "$y" 0.6
}

# Takes shots of the dialog (shot NAME) until every wanted text is read (for
# up to about a minute), then checks the last one; sets found to its words.
expect_dialog_text() {
  local name=$1 what=$2 attempt missing wanted
  shift 2
  for attempt in $(seq 1 60); do
    shot "$name" 0.5
    found=$(dialog_words "$name")
    missing=no
    for wanted in "$@"; do
      case "$(text_of <<<"$found")" in *"$wanted"*) ;; *) missing=yes ;; esac
    done
    [ "$missing" = yes ] || break
  done
  expect_text "$(text_of <<<"$found")" "$what" "$@"
}

# Presses the dialog's lowest button, OK, found on the shot NAME (the reader
# does not always make out a word as short as "OK" on a tinted button).
click_ok() {
  local at
  at=$(python3 "$here/find_buttons.py" "$work/$1.png" $((centre_x - 420)) $((centre_y - 330)) 840 660 |
    sort -k2,2n | tail -n1)
  [ -n "$at" ] || fail "no OK button on $1"
  read -r x y _ <<<"$at"
  press_at "$x" "$y" 0.6
}

# Digits grouped by thousands, as the window writes counts.
grouped() { printf "%'d" "$1"; }
export LC_NUMERIC=en_US.UTF-8
[ "$(grouped 1234 2>/dev/null)" = "1,234" ] || grouped() { python3 -c "print(f'{$1:,}')"; }

# The usage bar's pixels on shot NAME: the accent colour in the dialog's
# region ("/" is never empty).
usage_bar_pixels() {
  convert "$work/$1.png" -crop 840x660+$((centre_x - 420))+$((centre_y - 330)) +repage \
    -fuzz 6% -fill black +opaque "rgb(0,120,215)" -fill white -opaque "rgb(0,120,215)" -colorspace Gray \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}

# Starts the program on This PC from "/" (the folder tree's root, so "/"
# is the first volume), selects the topmost volume's tile and opens its
# Properties; the dialog is on shot NAME.
open_drive_properties() {
  local name=$1 at="" attempt
  shift
  cd /
  start_app this-pc "$@"
  # Its tile: the topmost line that tells a volume's free space.
  # Only the left of the tiles is read: a small region reads quicker.
  for attempt in $(seq 1 40); do
    shot "$name-page" 0.5
    at=$(words "$name-page" $((X + 440)) $((Y + 200)) 560 240 |
      awk '$3 == "free" || $3 ~ /GB/ { print $1, $2 }' | sort -k2,2n | head -n1)
    [ -z "$at" ] || break
  done
  [ -n "$at" ] || fail "no volume on This PC: $(words "$name-page" $((X + 440)) $((Y + 200)) 560 240 | text_of)"
  read -r x y <<<"$at"
  press_at "$x" "$y" 0.6
  keys alt+Return
  for attempt in $(seq 1 40); do
    shot "$name" 0.5
    [ "$(usage_bar_pixels "$name")" -lt 500 ] || return 0
  done
  fail "no usage bar on the drive's General tab ($(usage_bar_pixels "$name") accent pixels)"
}

# In high contrast the selected tab (General) is yellow: its label must be
# dark on it (white on yellow cannot be read). On shot NAME, the dialog's
# region's yellow patch of a tab's size (the wide yellow band of a
# selected tile behind the dialog is not one), then the near-black pixels
# inside it.
expect_readable_yellow_tab() {
  local region box dark
  region="840x660+$((centre_x - 420))+$((centre_y - 330))"
  box=$(convert "$work/$1.png" -crop "$region" +repage -fuzz 10% -fill "rgb(255,0,255)" -opaque "rgb(255,255,0)" \
    -fill black +opaque "rgb(255,0,255)" -define connected-components:verbose=true -connected-components 8 null: |
    awk 'NR > 1 && $NF == "srgb(255,0,255)" { split($2, d, /[x+]/)
           if (d[1] >= 30 && d[1] <= 150 && d[2] >= 16 && d[2] <= 40) { print $2; exit } }')
  [ -n "$box" ] || fail "no yellow selected tab on $1"
  dark=$(convert "$work/$1.png" -crop "$region" +repage -crop "$box" +repage -colorspace Gray -threshold 35% -negate \
    -format '%[fx:round(mean*w*h)]' info:)
  echo "the selected tab on $1: a yellow box of $box with $dark dark pixels"
  [ "$dark" -ge 20 ] || fail "the selected tab's label cannot be read on its yellow ($dark dark pixels) on $1"
}

start_display 1920x1200
folder="$work/folder"
mkdir -p "$folder"

case "$case_name" in
  details-pane)
    head -c 2048 /dev/zero >"$folder/report.txt"
    mkdir "$folder/photos"
    start_app "$folder"
    keys alt+shift+p
    expect_pane_text nothing-selected "nothing selected" Details "No selected item" "2 items in folder"
    select_item report
    expect_pane_text report "the file's rows" report.txt Document Name Type "Folder path" Size "2 KB" \
      "Date created" "Date modified" "Date accessed" "quillmere-details"
    ;;

  folder-information)
    tree="$folder/tree"
    # Enough files that the count takes a while, and every odd kind of item.
    python3 - "$tree" <<'PY'
import os, sys
root = sys.argv[1]
for top in range(40):
    for sub in range(10):
        folder = os.path.join(root, f"part-{top}", f"sub-{sub}")
        os.makedirs(folder)
        for i in range(100):
            with open(os.path.join(folder, f"file-{i}.txt"), "wb") as f:
                f.write(b"x" * ((top * 7 + sub * 3 + i) % 300))
PY
    ln -s "$tree/part-1" "$tree/link-to-folder"
    mkfifo "$tree/pipe"
    truncate -s 10M "$tree/sparse.bin"
    mkdir "$tree/locked" && echo secret >"$tree/locked/secret.txt" && chmod 000 "$tree/locked"
    files=$(find "$tree" -mindepth 1 ! -type d -printf '%s %b\n' | wc -l)
    bytes=$(find "$tree" -mindepth 1 ! -type d -printf '%s\n' | awk '{ s += $1 } END { printf "%d", s }')
    folders=$(find "$tree" -mindepth 1 -type d | wc -l)
    start_app "$folder"
    keys alt+p
    select_item tree
    # The labels and the values are read as two columns.
    contents="$(grouped "$files") files, $(grouped "$folders") folders"
    size="($(grouped "$bytes") bytes)"
    seen_calculating=no
    for attempt in $(seq 1 100); do
      shot "information-$attempt" 0.2
      found=$(pane_words "information-$attempt" | text_of)
      case "$found" in *alculating*) seen_calculating=yes ;; esac
      case "$found" in *alculating*) continue ;; *"$contents"*) break ;; esac
    done
    cp "$work/information-$attempt.png" "$work/information.png"
    expect_text "$found" "the folder's totals" tree "File folder" "Size on disk" Contains "$contents" "$size" \
      Permissions Owner "Date added" "rwxr-xr-x (0755)"
    case "$found" in *alculating*) fail "still calculating: $found" ;; esac
    echo "calculating shown before the totals: $seen_calculating"
    ;;

  properties)
    head -c 2048 /dev/zero >"$folder/report.txt"
    chmod 0644 "$folder/report.txt"
    setfattr -n user.note -v kept "$folder/report.txt"
    start_app "$folder"
    select_item report
    keys alt+Return
    for attempt in $(seq 1 40); do  # a busy machine draws the dialog later
      shot general 0.5
      found=$(dialog_words general)
      case "$(text_of <<<"$found")" in *Permissions*) break ;; esac
    done
    expect_text "$(text_of <<<"$found")" "the General tab" "report.txt" General Security Details Type Location \
      Size "2 KB" Permissions 0644 "user.note" Normal Properties
    case "$(text_of <<<"$found")" in *Quarantine*) fail "the General tab has a Quarantine row" ;; esac
    click_word "$found" Security
    expect_dialog_text security "the Security tab" "Object name" "Permission mode" 0644 Read-only
    click_word "$found" Details
    expect_dialog_text details "the Details tab" "Folder path" "Date created" "Date modified"
    click_ok details
    poll_until 'shot closed 0.3 && ! [[ "$(dialog_words closed | text_of)" == *"Permission mode"* ]] &&
      ! [[ "$(dialog_words closed | text_of)" == *"Date accessed"* ]]' 60 || fail "OK left the dialog open"
    ;;

  properties-drive)
    # Started in "/", the folder tree's root is "/", the first volume of This PC.
    cd /
    start_app this-pc
    # Its tile: the topmost line that tells a volume's free space.
    for attempt in $(seq 1 40); do
      shot page 0.5
      at=$(words page $((X + 440)) $((Y + 200)) $((WIDTH - 460)) 400 |
        awk '$3 == "free" { print $1, $2 }' | sort -k2,2n | head -n1)
      [ -z "$at" ] || break
    done
    [ -n "$at" ] || fail "no volume on This PC: $(words page $((X + 440)) $((Y + 200)) $((WIDTH - 460)) 400 | text_of)"
    read -r x y <<<"$at"
    press_at "$x" "$y" 0.6
    keys alt+Return
    for attempt in $(seq 1 40); do
      shot drive 0.5
      found=$(dialog_words drive)
      case "$(text_of <<<"$found")" in *"Capacity"*) break ;; esac
    done
    expect_text "$(text_of <<<"$found")" "the drive's General tab" Drive "File system" "Used space" \
      "Free space" Capacity
    # The bar: a run of the light theme's accent colour across the dialog
    # ("/" is never empty).
    accent=$(convert "$work/drive.png" -crop 840x660+$((centre_x - 420))+$((centre_y - 330)) +repage \
      -fuzz 6% -fill black +opaque "rgb(0,120,215)" -fill white -opaque "rgb(0,120,215)" -colorspace Gray \
      -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0)
    echo "accent pixels of the usage bar: $accent"
    [ "$accent" -ge 500 ] || fail "no usage bar on the drive's General tab ($accent accent pixels)"
    click_ok drive
    poll_until 'shot drive-closed 0.3 && ! [[ "$(dialog_words drive-closed | text_of)" == *"Used space"* ]]' 60 ||
      fail "OK left the dialog open"
    ;;

  looks-dark | looks-high-contrast | looks-japanese)
    look=${case_name#looks-}
    theme=$look language=""
    if [ "$look" = japanese ]; then theme=light language=ja; fi
    head -c 2048 /dev/zero >"$folder/report.txt"
    chmod 0644 "$folder/report.txt"
    export ZQM_LANGUAGE=$language
    [ -n "$language" ] || unset ZQM_LANGUAGE
    THEME=$theme start_app "$folder"
    pane_h=260  # the rows are at the pane's top: a small region reads quicker
    keys alt+shift+p
    select_item report
    # Numbers, paths and names read in every language; the English labels
    # must be gone in Japanese. The path is told by the work folder's name:
    # the reader makes "folder" out as "falder" in the Japanese face.
    if [ "$look" = japanese ]; then
      expect_pane_text pane "the details pane" report.txt "quillmere-details" "$(date +%Y)"
      case "$(pane_words pane | text_of)" in *"Folder path"* | *"Date modified"*) fail "English labels in Japanese" ;; esac
    else
      expect_pane_text pane "the details pane" report.txt "quillmere-details" "$(date +%Y)" "Folder path" "Date created" \
        "Date modified" "Date accessed"
    fi
    keys alt+Return
    for attempt in $(seq 1 40); do
      shot properties 0.5
      found=$(dialog_words properties | text_of)
      case "$found" in *0644*) break ;; esac
    done
    expect_text "$found" "Properties" report.txt "2 KB" 0644
    if [ "$look" = high-contrast ]; then expect_readable_yellow_tab properties; fi
    close_app
    THEME=$theme open_drive_properties drive
    found=$(dialog_words drive | text_of)
    expect_text "$found" "the drive's General tab" GB 755
    # A zero birth time (ext4's root folder keeps none) is no date.
    case "$found" in *1970-01-01*) fail "the drive shows the epoch as its creation time: $found" ;; esac
    if [ "$look" = high-contrast ]; then expect_readable_yellow_tab drive; fi
    close_app
    ;;

  *)
    fail "unknown case $case_name"
    ;;
esac
echo "passed: $case_name"
