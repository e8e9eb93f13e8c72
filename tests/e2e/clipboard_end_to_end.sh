#!/usr/bin/env bash
# End-to-end checks of the desktop's clipboard and drops in a real window on a
# private Xvfb, with xclip and a drag source of the tests on the other side.
# Usage: clipboard_end_to_end.sh PROGRAM DRAG_SOURCE HOSTILE_OWNER CASE
#   copy-to-xclip      Ctrl+A, Ctrl+C: xclip reads the files in both lists
#   paste-from-xclip   xclip owns files with awkward names, Ctrl+V: copies of
#                      them land here, exact; a list of only foreign or broken
#                      items, an owner that never answers, one that stalls
#                      mid-transfer and one that sends words paste nothing
#                      and each gives its error line
#   drop-from-desktop  a file dropped onto a folder row lands in that folder;
#                      dropped there again it asks, and Replace replaces; the
#                      shown folder dropped there is refused
#   drop-onto-space    files dropped onto empty space land in the folder shown;
#                      its own items dropped there change nothing, one of them
#                      dropped with a new file is copied beside itself
#   hover-from-desktop files held over a folder row of the view, a Quick access
#                      row and a folder-tree row light each up (the fill read
#                      from the screen), and nothing stays lit when they leave
#   drag-inside        rows dragged onto folders: a move on one volume, a copy
#                      with Alt, a copy onto a folder of another volume
set -euo pipefail

app=$1
drag_source=$2
hostile_owner=$3
case_name=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$(dirname "$0")/e2e_lib.sh"
e2e_init clipboard-e2e
owner_pid=""
other_volume=""

e2e_on_failure() {
  if [ -n "${QUILLMERE_E2E_SHOTS:-}" ]; then
    mkdir -p "$QUILLMERE_E2E_SHOTS"
    cp "$work"/*.png "$QUILLMERE_E2E_SHOTS"/ 2>/dev/null || true
  fi
}

e2e_extra_cleanup() {
  if [ -n "$owner_pid" ]; then kill "$owner_pid" 2>/dev/null || true; fi
  if [ -n "$other_volume" ]; then rm -rf "$other_volume"; fi
}

# Starts the program on the folder (further arguments passed on) and waits for
# its window, placed at 100,100.
start_app() {
  local folder=$1
  shift
  start_app_titled "$(basename "$folder")" "$folder" --window-size 900x700 "$@"
  id=$(window_id)
  [ -n "$id" ] || fail "no window appeared"
  xdotool windowmove --sync "$id" 100 100
  sleep 0.5
}

# The words the window shows in a region (x y w h, in window points), as text.
window_text() {
  import -window root "$work/words.png"
  python3 "$here/read_words.py" "$work/words.png" $((100 + $1)) $((100 + $2)) "$3" "$4" | cut -d' ' -f3- | tr '\n' ' '
}

# Waits up to a minute for a file to be there.
wait_for_file() {
  for _ in $(seq 1 600); do
    if [ -e "$1" ]; then return 0; fi
    sleep 0.1
  done
  fail "$2: no $1"
}

# Waits up to a minute for the file COPY ($2) to be there and hold what
# ORIGINAL ($1) holds; MESSAGE ($3) says what failed.
wait_for_same() {
  wait_for_file "$2" "$3"
  for _ in $(seq 1 600); do
    if read_untouched "$2" | cmp -s "$1" -; then return 0; fi
    sleep 0.1
  done
  fail "$3: $2 is not the same as $1"
}

# Waits up to about a minute or more (each reading takes its time on a busy
# machine) until the words of the region X Y W H match the pattern; sets text.
wait_for_words() {
  local x=$1 y=$2 w=$3 h=$4 pattern=$5 message=$6
  for _ in $(seq 1 120); do
    text=$(window_text "$x" "$y" "$w" "$h")
    # shellcheck disable=SC2254
    case "$text" in $pattern) return 0 ;; esac
    sleep 0.5
  done
  fail "$message: $text"
}

# Drags the row at screen height FROM_Y (from x 500) to X Y on the screen,
# with ALT held at the release when the fourth argument is "alt".
drag_row() {
  local from_y=$1 to_x=$2 to_y=$3 with=${4:-}
  xdotool mousemove --sync 500 "$from_y"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.2
  local step
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --sync $((500 + (to_x - 500) * step / 8)) $((from_y + (to_y - from_y) * step / 8))
    sleep 0.1
  done
  if [ "$with" = alt ]; then
    xdotool keydown alt
    sleep 0.2
  fi
  # A last small move, so that the frame of the release sees the key.
  xdotool mousemove --sync "$to_x" $((to_y + 1))
  sleep 0.3
  xdotool mouseup 1
  if [ "$with" = alt ]; then xdotool keyup alt; fi
  sleep 0.5
}

clipboard() {
  timeout 10 xclip -o -selection clipboard -t "$1" 2>/dev/null || true
}

# The file URL of a path, every byte that is not plain ASCII percent-encoded.
url() {
  python3 -c 'import os, sys, urllib.parse; print("file://" + urllib.parse.quote(os.fsencode(sys.argv[1])), end="")' "$1"
}

# Starts xclip as the clipboard's owner of the file's text, as a URI list,
# and waits until it serves it.
own_clipboard_with_xclip() {
  xclip -i -quiet -selection clipboard -t text/uri-list "$1" >/dev/null 2>&1 &
  owner_pid=$!
  for _ in $(seq 1 600); do
    if [ "$(clipboard text/uri-list | md5sum)" = "$(md5sum <"$1")" ]; then return 0; fi
    sleep 0.1
  done
  fail "xclip did not take the clipboard"
}

# Starts the hostile owner in the way given, and waits until it owns the
# clipboard.
own_clipboard_badly() {
  "$hostile_owner" "$1" >"$work/owner.out" 2>&1 &
  owner_pid=$!
  for _ in $(seq 1 600); do
    if grep -q owning "$work/owner.out"; then return 0; fi
    sleep 0.1
  done
  fail "the hostile owner did not take the clipboard: $(cat "$work/owner.out")"
}

end_owner() {
  kill "$owner_pid"
  wait "$owner_pid" 2>/dev/null || true
  owner_pid=""
}

# Waits until the file operations queued before now have finished: a file
# dropped from outside onto empty space (after the rows) is queued behind
# them, and lands once they are done. N names the file.
operations_done() {
  mkdir -p "$work/marks"
  printf 'mark\n' >"$work/marks/zz-done-$1.txt"
  "$drag_source" "$id" 500 600 "$work/marks/zz-done-$1.txt" || fail "the window did not take the mark $1"
  wait_for_same "$work/marks/zz-done-$1.txt" "$fixture/zz-done-$1.txt" "the mark $1"
}

# The rows of the Details view, in the window: below the command bar, the
# address row and the header, one row every 28 points (a 24-point row and a
# 4-point gap).
row_y() {
  echo $((100 + 155 + 28 * $1))
}

# The number of strongly blue pixels, those of the drop-target outline
# (0, 120, 215, smoothed at its edges), in the screen's region W H X Y. The
# drop fill, the grey panes and their text have none; keep folder icons out.
accent_pixels() {
  import -window root -crop "$1x$2+$3+$4" +repage "$work/band.png"
  convert "$work/band.png" -fx '(b - r > 0.4 && b > 0.6) ? 1 : 0' -colorspace Gray \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}

# Waits until the region W H X Y holds at least (or, with "below", fewer
# than) N accent pixels.
wait_for_accent() {
  local at_least=$1 count=$2 w=$3 h=$4 x=$5 y=$6 message=$7 got=0
  for _ in $(seq 1 600); do
    got=$(accent_pixels "$w" "$h" "$x" "$y")
    if [ "$at_least" = at-least ] && [ "$got" -ge "$count" ]; then return 0; fi
    if [ "$at_least" = below ] && [ "$got" -lt "$count" ]; then return 0; fi
    sleep 0.2
  done
  fail "$message ($got accent pixels)"
}

screen_pixel() {
  import -window root -crop "1x1+$1+$2" +repage "$work/pixel.png"
  convert "$work/pixel.png" -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]' info:
}

# Whether the colour "R G B" ($2) is the colour "R G B" ($1) under a drop
# fill of alpha 28 of 255 ($3: "R G B" of the fill), within 4 a channel.
under_drop_fill() {
  python3 -c '
import sys
before, after, fill = ([int(v) for v in a.split()] for a in sys.argv[1:4])
want = [round(b * (1 - 28 / 255) + f * 28 / 255) for b, f in zip(before, fill)]
sys.exit(0 if all(abs(a - w) <= 4 for a, w in zip(after, want)) else 1)' "$1" "$2" "$3"
}

fixture="$work/fixture"
mkdir -p "$fixture/Reports"
echo a >"$fixture/alpha.txt"
echo b >"$fixture/beta two.txt"
export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME"

case "$case_name" in
  copy-to-xclip)
    start_display
    start_app "$fixture"
    xdotool key --window "$id" ctrl+a
    sleep 0.3
    xdotool key --window "$id" ctrl+c
    expected=$(printf '%s\r\n%s\r\n%s\r\n' "$(url "$fixture/Reports")" "$(url "$fixture/alpha.txt")" \
      "$(url "$fixture/beta two.txt")")
    poll_until '[ "$(clipboard text/uri-list)" = "$expected" ]' 60 ||
      fail "text/uri-list: $(clipboard text/uri-list | od -c | head)"
    expected=$(printf 'copy\n%s\n%s\n%s' "$(url "$fixture/Reports")" "$(url "$fixture/alpha.txt")" \
      "$(url "$fixture/beta two.txt")")
    [ "$(clipboard x-special/gnome-copied-files)" = "$expected" ] ||
      fail "gnome-copied-files: $(clipboard x-special/gnome-copied-files)"
    [ "$(clipboard UTF8_STRING)" = "$(printf '%s\n%s\n%s' "$fixture/Reports" "$fixture/alpha.txt" \
      "$fixture/beta two.txt")" ] || fail "UTF8_STRING: $(clipboard UTF8_STRING)"
    close_app
    ;;
  paste-from-xclip)
    start_display
    start_app "$fixture"
    other="$work/other"
    mkdir -p "$other"
    names=("x.txt" "y #1 %.txt" "한글 이름.txt" $'line\nbreak.txt' $'\xff\xfe not utf-8.bin')
    : >"$work/list"
    for name in "${names[@]}"; do
      printf '%s\n' "contents of $name" >"$other/$name"
      printf '%s\r\n' "$(url "$other/$name")" >>"$work/list"
    done
    own_clipboard_with_xclip "$work/list"
    xdotool key --window "$id" ctrl+v
    # Copies, each under its own name, exact; the originals stay.
    for name in "${names[@]}"; do
      wait_for_same "$other/$name" "$fixture/$name" "the paste of what xclip owns"
      [ -f "$other/$name" ] || fail "the pasted file left its folder"
    done
    end_owner
    # The copies' last changes are read again by the next periodic reading of
    # the folder, which says "Folder updated.": let it pass first.
    sleep 6
    # Only items the window must not take: other schemes, another host, a
    # relative path, the root, "." and ".." as last names, a zero byte.
    # Nothing is pasted; the status bar says the clipboard is empty.
    before=$(tree_of "$fixture")
    printf '%s\r\n' "http://example.com/x.txt" "sftp://host$other/x.txt" "smb://server/share/x.txt" \
      "file://otherhost$other/x.txt" "x.txt" "file:///" "file://$other/.." "file://$other/." \
      "file://$other/x.txt%00.png" >"$work/hostile"
    own_clipboard_with_xclip "$work/hostile"
    xdotool key --window "$id" ctrl+v
    wait_for_words 0 660 900 40 "*clipboard is empty*" "no error line for a list of foreign items"
    end_owner
    [ "$(tree_of "$fixture")" = "$before" ] || fail "a list of foreign items pasted: $(tree_of "$fixture")"
    # Owners that never answer, stall after announcing a long transfer, or
    # send 32-bit words: within the time limit the error line says so and
    # nothing is pasted. Each error differs from the one before it.
    for bad in "never-answers:*did not answer*" "sends-words:*cannot be read*" "stalls-after-incr:*did not answer*"; do
      own_clipboard_badly "${bad%%:*}"
      xdotool key --window "$id" ctrl+v
      wait_for_words 0 660 900 40 "${bad#*:}" "no error line for an owner that ${bad%%:*}"
      end_owner
      [ "$(tree_of "$fixture")" = "$before" ] || fail "an owner that ${bad%%:*} pasted: $(tree_of "$fixture")"
    done
    kill -0 "$app_pid" 2>/dev/null || fail "the window ended"
    close_app
    ;;
  drop-from-desktop)
    start_display
    start_app "$fixture"
    other="$work/other"
    mkdir -p "$other"
    printf 'dropped from elsewhere\n' >"$other/x.txt"
    # Onto the folder row "Reports": a copy lands there, the original stays.
    "$drag_source" "$id" 500 "$(row_y 0)" "$other/x.txt" || fail "the window did not take the drop"
    wait_for_same "$other/x.txt" "$fixture/Reports/x.txt" "the drop onto the folder row"
    [ -f "$other/x.txt" ] || fail "the dropped file left its folder"
    [ ! -e "$fixture/x.txt" ] || fail "the drop onto a folder row also landed in the folder shown"
    # Dropped there again, newer: the folder has one of that name, so the
    # window asks; Replace puts the newer one in its place.
    printf 'dropped again, newer\n' >"$other/x.txt"
    "$drag_source" "$id" 500 "$(row_y 0)" "$other/x.txt" || fail "the window did not take the second drop"
    wait_for_words 100 100 700 500 "*already has an item with the same name*" "no conflict dialog for a name the folder has"
    [ "$(cat "$fixture/Reports/x.txt")" = "dropped from elsewhere" ] || fail "the second drop replaced before asking"
    # The three choices are the 40-point-high boxes as wide as the dialog:
    # Replace, Skip, Keep both from the top.
    at=$(import -window root "$work/asking.png" &&
      python3 "$here/find_buttons.py" "$work/asking.png" 310 150 480 600 300 | awk '$4 >= 34 { print $1, $2; exit }')
    [ -n "$at" ] || fail "no Replace choice in the conflict dialog"
    read -r replace_x replace_y <<<"$at"
    press_at "$replace_x" "$replace_y"
    wait_for_same "$other/x.txt" "$fixture/Reports/x.txt" "Replace in the drop conflict"
    [ -f "$other/x.txt" ] || fail "the replacing file left its folder"
    [ "$(ls "$fixture/Reports")" = x.txt ] || fail "Replace left more than the file: $(ls "$fixture/Reports")"
    [ ! -e "$fixture/x.txt" ] || fail "the second drop landed in the folder shown"
    # The folder shown dropped onto its own sub-folder: refused with the
    # planner's error, nothing copied into itself.
    before=$(tree_of "$fixture")
    "$drag_source" "$id" 500 "$(row_y 0)" "$fixture" || fail "the window did not take the folder"
    wait_for_words 220 150 660 500 "*itself or its descendant*" "no error for a folder dropped into itself"
    [ "$(tree_of "$fixture")" = "$before" ] || fail "the folder was copied into itself: $(tree_of "$fixture")"
    kill -0 "$app_pid" 2>/dev/null || fail "the window ended"
    close_app
    ;;
  drop-onto-space)
    start_display
    start_app "$fixture"
    other="$work/other"
    mkdir -p "$other"
    printf 'x\n' >"$other/x.txt"
    printf 'y\n' >"$other/y #1 %.txt"
    # Below the rows: into the folder shown.
    "$drag_source" "$id" 500 600 "$other/x.txt" "$other/y #1 %.txt" || fail "the window did not take the drop"
    wait_for_same "$other/x.txt" "$fixture/x.txt" "the drop onto empty space"
    wait_for_same "$other/y #1 %.txt" "$fixture/y #1 %.txt" "the drop onto empty space"
    for dropped in "$other/x.txt" "$other/y #1 %.txt"; do
      [ -f "$dropped" ] || fail "$dropped left its folder"
    done
    # The folder's own items dropped back into it: no copies, no conflict.
    before=$(tree_of "$fixture")
    "$drag_source" "$id" 500 600 "$fixture/alpha.txt" "$fixture/beta two.txt" ||
      fail "the window did not take its own items"
    # One of them again, with a new file: not all are its own, so both are
    # dropped, and the planner copies the own one beside itself. Once the new
    # file is there, the drop before has long been dealt with.
    printf 'z\n' >"$other/z.txt"
    "$drag_source" "$id" 500 600 "$fixture/alpha.txt" "$other/z.txt" || fail "the window did not take the mixed drop"
    wait_for_same "$other/z.txt" "$fixture/z.txt" "the mixed drop onto empty space"
    wait_for_same "$fixture/alpha.txt" "$fixture/alpha 2.txt" "the own item of the mixed drop"
    expected=$(printf '%s\n' "$before" "./alpha 2.txt a" "./z.txt z" | LC_ALL=C sort)
    [ "$(tree_of "$fixture" | LC_ALL=C sort)" = "$expected" ] ||
      fail "its own items dropped back changed the folder: $(tree_of "$fixture")"
    text=$(window_text 220 100 660 560)
    case "$text" in *"Replace"* | *"Skip"*) fail "its own items dropped back ask about a conflict: $text" ;; esac
    close_app
    ;;
  hover-from-desktop)
    start_display
    start_app "$fixture" --quick-access-pin "$fixture/Reports"
    # The window's own pointer rests over empty space: only the other
    # program's drag can light the rows.
    xdotool mousemove --sync 700 700
    sleep 0.5
    other="$work/other"
    mkdir -p "$other"
    printf 'x\n' >"$other/x.txt"
    # "Reports" twice in the navigation pane: its Quick access row, then its
    # row in the folder tree.
    import -window root "$work/pane.png"
    mapfile -t pane_rows < <(python3 "$here/read_words.py" "$work/pane.png" 100 160 260 620 |
      awk '$3 == "Reports" { print $1, $2 }')
    [ "${#pane_rows[@]}" -ge 2 ] || fail "no Quick access and folder-tree rows named Reports: ${pane_rows[*]}"
    # The Reports row of the view (its fill the accent), then the two rows of
    # the pane (theirs the premultiplied (0, 13, 24, 28)).
    targets=("500 $(row_y 0)" "${pane_rows[0]}" "${pane_rows[$((${#pane_rows[@]} - 1))]}")
    fills=("0 120 215" "0 118 219" "0 118 219")
    mkfifo "$work/hold"
    "$drag_source" --hover "$id" 700 700 "$other/x.txt" <"$work/hold" >"$work/hover.out" &
    owner_pid=$!
    exec 4>"$work/hold"
    for i in 0 1 2; do
      read -r tx ty <<<"${targets[$i]}"
      # The row's height right of its words, where no folder icon is.
      band=(50 30 $((tx + 35)) $((ty - 15)))
      if [ "$i" -eq 0 ]; then band=(300 34 640 $((ty - 17))); fi
      wait_for_accent below 10 "${band[@]}" "the row at ${targets[$i]} is lit before the files are over it"
      # A point of the row right of its words, for the fill.
      fill_x=$((tx + 45))
      before=$(screen_pixel "$fill_x" "$ty")
      echo "$tx $ty" >&4
      wait_for_accent at-least 60 "${band[@]}" "the row at ${targets[$i]} has no outline while the files are over it"
      after=$(screen_pixel "$fill_x" "$ty")
      under_drop_fill "$before" "$after" "${fills[$i]}" ||
        fail "the row at ${targets[$i]} shows $after, not its colour $before under the drop fill"
      # Away over empty space: the row goes dark again.
      echo "700 700" >&4
      wait_for_accent below 10 "${band[@]}" "the row at ${targets[$i]} stays lit after the files left it"
    done
    grep -q "accepted" "$work/hover.out" || fail "the window did not accept the files: $(cat "$work/hover.out")"
    # Over a row, then gone: the other program's drag ends and nothing stays lit.
    read -r tx ty <<<"${targets[1]}"
    echo "$tx $ty" >&4
    wait_for_accent at-least 60 50 30 $((tx + 35)) $((ty - 15)) "the Quick access row is not lit again"
    exec 4>&-
    wait "$owner_pid" || fail "the drag source failed: $(cat "$work/hover.out")"
    owner_pid=""
    wait_for_accent below 10 50 30 $((tx + 35)) $((ty - 15)) "the Quick access row stays lit after the drag left the window"
    [ -z "$(ls "$fixture/Reports")" ] || fail "a hover without a drop copied something"
    kill -0 "$app_pid" 2>/dev/null || fail "the window ended"
    close_app
    ;;
  drag-inside)
    start_display
    # A folder on another volume, pinned to Quick access, when /dev/shm is one.
    pin_args=()
    if [ -d /dev/shm ] && [ "$(stat -c %d /dev/shm)" != "$(stat -c %d "$work")" ]; then
      other_volume=$(mktemp -d /dev/shm/quillmere-clipboard-e2e-XXXXXX)
      mkdir "$other_volume/Elsewhere"
      pin_args=(--quick-access-pin "$other_volume/Elsewhere")
    fi
    start_app "$fixture" "${pin_args[@]}"
    # "alpha.txt" onto "Reports", on the same volume: a move.
    drag_row "$(row_y 1)" 500 "$(row_y 0)"
    wait_for_file "$fixture/Reports/alpha.txt" "the move onto Reports"
    for _ in $(seq 1 600); do [ -e "$fixture/alpha.txt" ] || break; sleep 0.1; done
    [ ! -e "$fixture/alpha.txt" ] || fail "the drag onto a folder of the same volume did not move"
    [ "$(cat "$fixture/Reports/alpha.txt")" = a ] || fail "the moved file changed"
    # "beta two.txt", now the second row, with Alt held: a copy.
    drag_row "$(row_y 1)" 500 "$(row_y 0)" alt
    wait_for_same "$fixture/beta two.txt" "$fixture/Reports/beta two.txt" "the copy onto Reports"
    operations_done 1
    [ -f "$fixture/beta two.txt" ] || fail "the drag with Alt moved"
    if [ -n "$other_volume" ]; then
      # Onto the Quick access folder on the other volume: a copy.
      at=$(import -window root "$work/pane.png" &&
        python3 "$here/read_words.py" "$work/pane.png" 100 250 250 400 | awk '$3 == "Elsewhere" { print $1, $2; exit }')
      [ -n "$at" ] || fail "no Quick access row for the other volume"
      read -r pin_x pin_y <<<"$at"
      drag_row "$(row_y 1)" "$pin_x" "$pin_y"
      wait_for_same "$fixture/beta two.txt" "$other_volume/Elsewhere/beta two.txt" "the drag onto the other volume"
      # A move across volumes would take the original away once copied.
      operations_done 2
      [ -f "$fixture/beta two.txt" ] || fail "the drag onto another volume moved"
      cmp "$fixture/beta two.txt" "$other_volume/Elsewhere/beta two.txt" || fail "the file copied across changed"
    else
      echo "no second volume at /dev/shm: the drag across volumes is not tried"
    fi
    close_app
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
