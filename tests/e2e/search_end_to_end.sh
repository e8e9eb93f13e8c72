#!/usr/bin/env bash
# End-to-end checks of the folder search in a real window on a private Xvfb,
# driven with xdotool; what the window lists is read back with Ctrl+A, Copy as
# path (Super+Alt+C) and xclip.
# Usage: search_end_to_end.sh PROGRAM CASE
#   subfolders   a word typed into the search box lists the matching items of
#                every subfolder (not those inside a hidden folder)
#   from-index   a match behind 5,000 other entries, out of the walk's reach,
#                comes from the file index a moment later
# The fixture lies in the working folder (the build tree): the system's
# updatedb settings leave out /tmp and tmpfs. With QUILLMERE_E2E_SHOTS set to
# a folder, the screenshots are kept there.
set -euo pipefail

app=$1
case_name=$2
source "$(dirname "$0")/e2e_lib.sh"
e2e_init e2e-search "$PWD"

# Starts the program on the folder and waits for its window.
start_app() {
  start_app_titled "$(basename "$1")" "$1" --window-size 1200x700
  sleep 0.5
}

# Where things are, in window points (the layout is the program's own).
address_row_y=56
search_box_x=1000
first_row_y=114

# Applies a query in the search box.
search_for() {
  click_at "$search_box_x" "$address_row_y"
  type_text "$1"
  key Return
}

# What the window lists: every item selected and copied as paths, one a line,
# without the quotes, sorted.
listed_paths() {
  click_at 300 "$first_row_y"
  key ctrl+a
  key super+alt+c
  timeout 10 xclip -o -selection clipboard 2>/dev/null | tr -d '\r' | sed 's/^"//; s/"$//' | sort || true
}

# Waits (up to $2 seconds) until what is listed is $1.
wait_for_listed() {
  local wanted=$1 seconds=$2 got=""
  for _ in $(seq 1 "$seconds"); do
    got=$(listed_paths)
    if [ "$got" = "$wanted" ]; then return 0; fi
    sleep 1
  done
  fail "listed:
$got
wanted:
$wanted"
}

export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME"
fixture="$work/fixture"

case "$case_name" in
  subfolders)
    mkdir -p "$fixture/Reports/2026" "$fixture/Archive" "$fixture/.hidden"
    echo a >"$fixture/Reports/2026/Needle report.txt"
    echo b >"$fixture/Reports/needle.md"
    echo c >"$fixture/Archive/old NEEDLE"
    echo d >"$fixture/notes.txt"
    echo e >"$fixture/.hidden/needle.tmp"
    # No system index in this case.
    export ZQM_PLOCATE_DB="$work/no-index.db"
    start_display
    start_app "$fixture"
    search_for needle
    wanted=$(printf '%s\n' "$fixture/Archive/old NEEDLE" "$fixture/Reports/2026/Needle report.txt" \
      "$fixture/Reports/needle.md" | sort)
    wait_for_listed "$wanted" 60
    window_shot search-subfolders 8
    close_app
    ;;
  from-index)
    # The walk stops after 4,096 examined entries: "bulk" holds 5,000, and
    # the match lies two folders down, queued behind it.
    mkdir -p "$fixture/bulk" "$fixture/deep/er"
    (cd "$fixture/bulk" && seq -f 'filler-%g.txt' 1 5000 | xargs touch)
    echo x >"$fixture/deep/er/far needle.txt"
    echo y >"$fixture/near needle.txt"
    export ZQM_PLOCATE_DB="$work/index.db"
    updatedb -U "$fixture" -o "$ZQM_PLOCATE_DB" -l 0 --prunepaths '' --prunefs '' --prunenames '' \
      --prune-bind-mounts no || fail "updatedb failed"
    start_display
    start_app "$fixture"
    search_for needle
    wanted=$(printf '%s\n' "$fixture/deep/er/far needle.txt" "$fixture/near needle.txt" | sort)
    wait_for_listed "$wanted" 60
    window_shot search-from-index 8
    close_app
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"
