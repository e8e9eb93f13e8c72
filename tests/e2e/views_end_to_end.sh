#!/usr/bin/env bash
# End-to-end checks of the item views in a real window on a private Xvfb.
# Usage: views_end_to_end.sh PROGRAM CASE
#   marquee-and-empty-space  Ctrl+Shift+1 shows extra-large icons; a marquee
#                            dragged over three icons selects exactly those
#                            (Ctrl+C puts their three files on the clipboard),
#                            a click on empty space clears the selection
#   details-marquee          in Details, a drag from a row's Date modified
#                            cell (up over a folder, moving nothing), and
#                            one from the empty space below the rows,
#                            select the rows swept (the status bar counts
#                            them, Ctrl+C copies exactly those)
#   double-click-opens       a double-click on a text file runs its default
#                            application (a desktop entry of the test that
#                            records its argument); on a folder opens it
#   screenshots-light        every view mode in the light (or dark) theme
#   screenshots-dark         draws more than a flat frame
#   thumbnail-colours        solid-colour JPEG, PNG and SVG files show their
#                            colours in extra-large icons, and again after a
#                            restart from the disk cache, left untouched
#   shortcut-icons           shortcuts whose icon location names an .ico file
#                            (whole, and by index) and a program's icon group
#                            (.exe by index, .dll by resource id) show that
#                            icon's colour in extra-large icons
#   image-bomb               images declaring huge sizes keep the built-in
#                            icon, the window keeps answering, under 1 GB
#   idle-after-icons         once its pictures' thumbnails are shown, a
#                            window left still uses at most 5 clock ticks
#                            of processor time in 10 s, in extra-large
#                            icons, in Details, and in extra-large icons
#                            again
set -euo pipefail

app=$1
case_name=$2
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"
e2e_init views-e2e

# Starts the program and waits for its window titled $1; WX and WY are
# where the window lies, and every point below is the window's own. (The
# window is not moved: without a window manager the program would not
# learn of it and would place the pointer wrongly.)
start_app() {
  local title=$1
  shift
  "$app" "$@" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  local id=""
  for _ in $(seq 1 600); do
    id=$(xdotool search --name "^${title}\$" 2>/dev/null | head -n1 || true)
    if [ -n "$id" ]; then break; fi
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended early: $(cat "$work/app.err")"
    sleep 0.1
  done
  [ -n "$id" ] || fail "no window titled '$title' appeared"
  eval "$(xdotool getwindowgeometry --shell "$id")"
  WX=$X
  WY=$Y
  wait_until_drawn
}

# The number of colours in the window's picture.
window_colours() {
  import -window root -crop "1200x800+${WX}+${WY}" "$work/window.png" 2>/dev/null
  convert "$work/window.png" -format '%k' info: 2>/dev/null || echo 0
}

# The window has drawn its first frames: more than a flat area.
wait_until_drawn() {
  for _ in $(seq 1 300); do
    if [ "$(window_colours)" -ge 20 ]; then return 0; fi
    sleep 0.2
  done
  fail "the window drew nothing within a minute"
}

# A checksum of the window's area of $1 (WxH+X+Y in the window's points).
area_sum() {
  local size=${1%%+*} rest=${1#*+}
  local x=${rest%%+*} y=${rest#*+}
  import -window root -crop "${size}+$((WX + x))+$((WY + y))" "$work/area.png" 2>/dev/null
  md5sum "$work/area.png" | cut -d' ' -f1
}

# Waits until the area $1 no longer shows the picture of checksum $2.
wait_for_area_change() {
  for _ in $(seq 1 300); do
    if [ "$(area_sum "$1")" != "$2" ]; then return 0; fi
    sleep 0.2
  done
  fail "$3"
}

# Waits until the area $1 shows the same picture twice in a row.
wait_for_area_still() {
  local last="" now=""
  for _ in $(seq 1 50); do
    now=$(area_sum "$1")
    if [ "$now" = "$last" ]; then return 0; fi
    last=$now
    sleep 0.3
  done
}

window_title() {
  xdotool getwindowname "$(window_id)" 2>/dev/null || true
}

# The status bar: the window's lowest 40 rows; the workspace right of the
# navigation pane.
status_bar="1200x40+0+760"
workspace="880x660+310+90"
status_bar_sum() { area_sum "$status_bar"; }

# The words of the status bar, as one line.
status_bar_words() {
  import -window root "$work/words.png" 2>/dev/null
  python3 "$(dirname "$0")/read_words.py" "$work/words.png" "$WX" $((WY + 760)) 600 40 | cut -d' ' -f3- | tr '\n' ' '
}

# Waits until the status bar reads $1 somewhere in its words.
wait_for_status_words() {
  local words=""
  for _ in $(seq 1 200); do
    words=$(status_bar_words)
    case "$words" in *"$1"*) return 0 ;; esac
    sleep 0.3
  done
  fail "the status bar reads '$words', not '$1'"
}

# The files the clipboard holds, one name a line, sorted.
clipboard_names() {
  timeout 10 xclip -o -selection clipboard -t text/uri-list 2>/dev/null | tr -d '\r' | sed 's|.*/||' | sort || true
}

# The pointer pressed at $1 $2 and moved in steps to $3 $4; released once
# the status bar shows what the marquee selected.
drag() {
  local before
  before=$(status_bar_sum)
  xdotool mousemove $((WX + $1)) $((WY + $2)) mousedown 1
  sleep 0.3
  local steps=6
  for i in $(seq 1 $steps); do
    xdotool mousemove $((WX + $1 + ($3 - $1) * i / steps)) $((WY + $2 + ($4 - $2) * i / steps))
    sleep 0.15
  done
  wait_for_area_change "$status_bar" "$before" "the marquee selected nothing"
  wait_for_area_still "$status_bar"
  xdotool mouseup 1
}

click() {
  xdotool mousemove $((WX + $1)) $((WY + $2)) mousedown 1
  sleep 0.15
  xdotool mouseup 1
}

# One xdotool call, so that the two presses stay close on a busy machine.
double_click() {
  xdotool mousemove $((WX + $1)) $((WY + $2))
  sleep 0.2
  xdotool click --repeat 2 --delay 60 1
}

# Waits up to $2 tenths of a second for the file $1 to hold something.
wait_for_file() {
  for _ in $(seq 1 "$2"); do
    if [ -s "$1" ]; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Waits until the clipboard names $1 (space-separated, sorted).
wait_for_clipboard() {
  local got=""
  for _ in $(seq 1 300); do
    got=$(clipboard_names | tr '\n' ' ')
    if [ "$got" = "$1" ]; then return 0; fi
    sleep 0.2
  done
  fail "the clipboard holds '$got', not '$1'"
}

# The colour at $1 $2 (window points) as "R G B".
pixel_at() {
  import -window root -crop "1x1+$((WX + $1))+$((WY + $2))" "$work/pixel.png" 2>/dev/null
  convert "$work/pixel.png" -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info: 2>/dev/null
}

# Whether the colour at $1 $2 is within 40 of "R G B" in $3 in each channel.
pixel_near() {
  local got want
  read -r -a got <<<"$(pixel_at "$1" "$2")"
  read -r -a want <<<"$3"
  [ "${#got[@]}" -eq 3 ] || return 1
  for i in 0 1 2; do
    local d=$((got[i] - want[i]))
    [ "${d#-}" -le 40 ] || return 1
  done
}

# Waits up to $4 tenths of a second for the colour $3 at $1 $2; else fails with $5.
wait_for_pixel() {
  for _ in $(seq 1 "$4"); do
    if pixel_near "$1" "$2" "$3"; then return 0; fi
    sleep 0.1
  done
  fail "$5 (the colour there is $(pixel_at "$1" "$2"), not $3)"
}

wait_for_status_bar() {
  for _ in $(seq 1 300); do
    if [ "$(status_bar_sum)" = "$1" ]; then return 0; fi
    sleep 0.2
  done
  fail "$2"
}

export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config"
export XDG_STATE_HOME="$work/state"
export XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications"

# Extra-large icons in a 1200 x 800 window with the navigation pane at its
# first width: tiles 200 x 180 on a pitch of 212 x 184; the centre of the
# tile in column c and row r.
tile_x() { echo $((422 + 212 * $1)); }
tile_y() { echo $((175 + 184 * $1)); }
tiles_per_row=4

fixture="$work/views"
mkdir -p "$fixture/sub"
for i in 1 2 3 4 5 6 7 8 9; do echo "note $i" >"$fixture/a$i.txt"; done

case "$case_name" in
  marquee-and-empty-space)
    start_display
    start_app "views" "$fixture" --window-size 1200x800
    details=$(area_sum "$workspace")
    xdotool key ctrl+shift+1
    wait_for_area_change "$workspace" "$details" "Ctrl+Shift+1 changed nothing"
    wait_for_area_still "$workspace"
    # Sorted by name, folders first: sub, a1, a2, a3 / a4 ... a7 / a8, a9.
    # A click on empty space first, so the status bar holds its message.
    before=$(status_bar_sum)
    click 900 700
    wait_for_area_change "$status_bar" "$before" "a click on empty space showed no message"
    wait_for_area_still "$status_bar"
    cleared=$(status_bar_sum)
    # From the band right of the first row across a1, a2 and a3.
    drag 1175 150 600 200
    xdotool key ctrl+c
    wait_for_clipboard "a1.txt a2.txt a3.txt "
    click 900 700
    wait_for_status_bar "$cleared" "a click on empty space did not clear the selection"
    close_app
    grep -q "extra-large-icons" "$XDG_CONFIG_HOME/quillmere/settings" || fail "Ctrl+Shift+1 did not choose extra-large icons"
    ;;
  details-marquee)
    start_display
    start_app "views" "$fixture" --window-size 1280x800
    # Details in a 1280 x 800 window: 24-point rows every 28 points below
    # the header (row N's middle at 124 + 28 N), the Name column from 337
    # to 757, Date modified after it. Rows: sub, a1 ... a9.
    row_y() { echo $((124 + 28 * $1)); }
    # A click on empty space first, so the status bar holds its message.
    before=$(status_bar_sum)
    click 500 650
    wait_for_area_change "$status_bar" "$before" "a click on empty space showed no message"
    wait_for_area_still "$status_bar"
    cleared=$(status_bar_sum)
    # From the Date modified cell of a3 up to the folder's row: a marquee
    # over four rows, not a move of a3 into the folder.
    drag 820 "$(row_y 3)" 820 "$(row_y 0)"
    wait_for_status_words "4 items selected"
    xdotool key ctrl+c
    wait_for_clipboard "a1.txt a2.txt a3.txt sub "
    [ -f "$fixture/a3.txt" ] && [ ! -e "$fixture/sub/a3.txt" ] || fail "the drag from a text cell moved a3.txt"
    click 500 650
    wait_for_status_bar "$cleared" "a click on empty space did not clear the selection"
    # From the empty space below the rows up into a8.
    drag 500 600 500 "$(row_y 8)"
    wait_for_status_words "2 items selected"
    xdotool key ctrl+c
    wait_for_clipboard "a8.txt a9.txt "
    if [ -n "${QUILLMERE_SCREENSHOT_DIR:-}" ]; then window_colours >/dev/null; cp "$work/window.png" "$QUILLMERE_SCREENSHOT_DIR/details-marquee.png"; fi
    close_app
    ;;
  double-click-opens)
    start_display
    cat >"$work/record.sh" <<EOF
#!/bin/sh
echo "\$1" >>"$work/opened"
EOF
    chmod +x "$work/record.sh"
    cat >"$XDG_DATA_HOME/applications/quillmere-test-recorder.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Recorder
Exec=$work/record.sh %f
MimeType=text/plain;
NoDisplay=true
EOF
    printf '[Default Applications]\ntext/plain=quillmere-test-recorder.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"
    start_app "views" "$fixture" --window-size 1200x800 --view-mode extra-large-icons
    # a5 is the second tile of the second row. On a busy machine the two
    # presses may still fall further apart than a double-click: tried again
    # when nothing was started (the launcher itself may take seconds).
    for _ in 1 2 3; do
      double_click "$(tile_x 1)" "$(tile_y 1)"
      wait_for_file "$work/opened" 150 && break
    done
    [ "$(head -n1 "$work/opened" 2>/dev/null)" = "$fixture/a5.txt" ] || fail "the default application got '$(cat "$work/opened" 2>/dev/null)'"
    # The folder opens in place.
    for _ in 1 2 3; do
      double_click "$(tile_x 0)" "$(tile_y 0)"
      for _ in $(seq 1 300); do
        [ "$(window_title)" = "sub" ] && break
        sleep 0.1
      done
      [ "$(window_title)" = "sub" ] && break
    done
    wait_for_title "sub"
    close_app
    ;;
  screenshots-light | screenshots-dark)
    start_display
    # One window; each view mode by its key, from Details.
    for theme in ${case_name#screenshots-}; do
      start_app "views" "$fixture" --window-size 1200x800 --theme "$theme"
      for pair in 1:extra-large-icons 2:large-icons 3:medium-icons 4:small-icons 5:list 7:tiles 8:content; do
        key=${pair%%:*}
        mode=${pair#*:}
        before=$(area_sum "$workspace")
        xdotool key "ctrl+shift+$key"
        wait_for_area_change "$workspace" "$before" "Ctrl+Shift+$key did not show $mode in $theme"
        colours=$(window_colours)
        [ "$colours" -ge 20 ] || fail "$mode in $theme looks blank ($colours colours)"
        if [ -n "${QUILLMERE_SCREENSHOT_DIR:-}" ]; then cp "$work/window.png" "$QUILLMERE_SCREENSHOT_DIR/$mode-$theme.png"; fi
      done
      close_app
    done
    ;;
  thumbnail-colours)
    start_display
    pictures="$work/pictures"
    mkdir -p "$pictures"
    convert -size 64x64 xc:'#e02020' "$pictures/1-red.jpg"
    convert -size 48x64 xc:'#20c040' "$pictures/2-green.png"
    cat >"$pictures/3-blue.svg" <<'EOF'
<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><rect width="64" height="64" fill="#2050e0"/></svg>
EOF
    colours=("224 32 32" "32 192 64" "32 80 224")
    for run in first again; do
      start_app "pictures" "$pictures" --window-size 1200x800 --view-mode extra-large-icons
      for i in 0 1 2; do
        # The middle of the 160-point picture square at the tile's top.
        wait_for_pixel "$(tile_x $((i % tiles_per_row)))" "$(($(tile_y $((i / tiles_per_row))) - 10))" \
          "${colours[$i]}" 300 "tile $i shows no thumbnail of its colour ($run run)"
      done
      if [ "$run" = first ]; then
        find "$XDG_CACHE_HOME" -name '*.png' -printf '%p %T@\n' | sort >"$work/cache-before"
        [ -s "$work/cache-before" ] || fail "no thumbnail was written to the disk cache"
      fi
      close_app
    done
    # The second run read the cache and wrote nothing new.
    find "$XDG_CACHE_HOME" -name '*.png' -printf '%p %T@\n' | sort >"$work/cache-after"
    cmp -s "$work/cache-before" "$work/cache-after" || fail "the second run made its thumbnails again"
    ;;
  shortcut-icons)
    start_display
    icons="$work/icons"
    links="$work/links"
    mkdir -p "$icons" "$links"
    # ICO files of 256-pixel images (stored as PNG): one teal; one holding a
    # grey image first and a yellow one second.
    convert -size 256x256 xc:'#20a0a0' "$icons/teal.ico"
    convert -size 256x256 xc:'#808080' -size 256x256 xc:'#e0d020' "$icons/two.ico"
    convert -size 256x256 xc:'#e06010' "$icons/orange.ico"
    convert -size 256x256 xc:'#8040d0' "$icons/violet.ico"
    # A program built by the MinGW binutils with two icon groups: "APPICON"
    # (orange) first, then the numbered group 7 (violet); the same file as a
    # library too.
    windres=$(command -v x86_64-w64-mingw32-windres || command -v i686-w64-mingw32-windres || true)
    [ -n "$windres" ] || fail "no MinGW windres is installed (binutils-mingw-w64)"
    ld=${windres%windres}ld
    printf 'APPICON ICON "%s"\n7 ICON "%s"\n' "$icons/orange.ico" "$icons/violet.ico" >"$icons/app.rc"
    "$windres" --preprocessor=cat "$icons/app.rc" -O coff -o "$icons/app.o"
    "$ld" -e 0 -o "$icons/app.exe" "$icons/app.o"
    cp "$icons/app.exe" "$icons/app.dll"
    # Shortcuts with nothing but their icon location (ICON_LOCATION, UTF-16).
    python3 - "$links" "$icons" <<'EOF'
import struct, sys
links, icons = sys.argv[1], sys.argv[2]
def shortcut(name, location):
    clsid = bytes.fromhex("0114020000000000c000000000000046")
    header = struct.pack("<I16sIIQQQIiIHHII", 0x4C, clsid, 0x40 | 0x80, 0x20, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0)
    text = location.encode("utf-16-le")
    with open(f"{links}/{name}", "wb") as f:
        f.write(header + struct.pack("<H", len(location)) + text + struct.pack("<I", 0))
shortcut("1-teal.lnk", f"{icons}/teal.ico")
shortcut("2-yellow.lnk", f"{icons}/two.ico,1")
shortcut("3-orange.lnk", f"{icons}/app.exe,0")
shortcut("4-violet.lnk", f"{icons}/app.dll,-7")
EOF
    colours=("32 160 160" "224 208 32" "224 96 16" "128 64 208")
    start_app "links" "$links" --window-size 1200x800 --view-mode extra-large-icons
    for i in 0 1 2 3; do
      # Above the middle of the picture square: the shortcut arrow sits at
      # its lower left.
      wait_for_pixel "$(tile_x $((i % tiles_per_row)))" "$(($(tile_y $((i / tiles_per_row))) - 30))" \
        "${colours[$i]}" 300 "shortcut $i does not show the icon it names"
    done
    close_app
    ;;
  image-bomb)
    start_display
    bombs="$work/bombs"
    mkdir -p "$bombs"
    # PNG and GIF headers that declare 60000 x 60000 pixels over a few bytes,
    # a truncated JPEG, and one good picture to tell that the service works.
    python3 - "$bombs" <<'EOF'
import struct, sys, zlib
folder = sys.argv[1]
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
header = struct.pack(">IIBBBBB", 60000, 60000, 8, 6, 0, 0, 0)
with open(folder + "/1-bomb.png", "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"\0" * 4096)) + chunk(b"IEND", b""))
with open(folder + "/2-bomb.gif", "wb") as f:
    f.write(b"GIF89a" + struct.pack("<HH", 60000, 60000) + b"\x00\x00\x00," + struct.pack("<HHHH", 0, 0, 60000, 60000) + b"\x00\x08" + b"\x00" * 64)
with open(folder + "/3-broken.jpg", "wb") as f:
    f.write(b"\xff\xd8\xff\xe0" + bytes(range(256)))
EOF
    convert -size 64x64 xc:'#20c040' "$bombs/4-good.png"
    start_app "bombs" "$bombs" --window-size 1200x800 --view-mode extra-large-icons
    wait_for_pixel "$(tile_x 3)" "$(($(tile_y 0) - 10))" "32 192 64" 300 "the good picture beside the bombs shows no thumbnail"
    # The bombs keep their built-in icons: never the good picture's colour.
    for i in 0 1 2; do
      if pixel_near "$(tile_x "$i")" "$(($(tile_y 0) - 10))" "32 192 64"; then fail "tile $i shows a picture"; fi
    done
    # The window still answers: the view key changes what it draws.
    before=$(area_sum "$workspace")
    xdotool key ctrl+shift+4
    wait_for_area_change "$workspace" "$before" "the window did not answer Ctrl+Shift+4 beside the bombs"
    rss=$(awk '/VmHWM/ {print $2}' "/proc/$app_pid/status")
    [ "$rss" -lt 1048576 ] || fail "the window took ${rss} kB with the bombs"
    close_app
    ;;
  idle-after-icons)
    start_display
    pictures="$work/pictures"
    mkdir -p "$pictures"
    convert -size 64x64 xc:'#e02020' "$pictures/1-red.jpg"
    convert -size 48x64 xc:'#20c040' "$pictures/2-green.png"
    echo "note" >"$pictures/3-note.txt"
    start_app "pictures" "$pictures" --window-size 1200x800 --view-mode extra-large-icons
    wait_for_pixel "$(tile_x 1)" "$(($(tile_y 0) - 10))" "32 192 64" 300 "the picture shows no thumbnail"
    # The processor time of 10 s, after 6 s still (the last thumbnail's
    # upload, a rescan, the toolkit's fading scroll bars).
    idle_ticks() {
      sleep 6
      local before after
      before=$(awk '{print $14 + $15}' "/proc/$app_pid/stat")
      sleep 10
      after=$(awk '{print $14 + $15}' "/proc/$app_pid/stat")
      echo $((after - before))
    }
    for view in "extra-large icons:" "Details:ctrl+shift+6" "extra-large icons again:ctrl+shift+1"; do
      if [ -n "${view#*:}" ]; then xdotool key "${view#*:}"; fi
      ticks=$(idle_ticks)
      echo "${view%%:*}: $ticks ticks in 10 s"
      [ "$ticks" -le 5 ] || fail "the window at rest in ${view%%:*} used $ticks clock ticks in 10 s"
    done
    close_app
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"
