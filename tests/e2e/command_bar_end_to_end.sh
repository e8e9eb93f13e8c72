#!/usr/bin/env bash
# End-to-end checks of the command bar and the context menus in a real window
# on a private Xvfb, driven with xdotool.
# Usage: command_bar_end_to_end.sh PROGRAM CASE
#   context-copy-paste  right-click a file and pick Copy in the menu's strip,
#                       open another folder, right-click its empty space and
#                       pick Paste: the copy arrives
#   context-open-with   right-click a file, Open With, pick a test program (a
#                       desktop entry that records its argument) and Open
#   context-share       right-click a file, Share in the menu's strip, Share
#                       with an app, the same program (first, for plain
#                       text, among more programs than the list shows) and
#                       Share
#   share-email-fails   right-click a file, Share, Share by e-mail with a
#                       mail helper that fails (no mail program, status 3):
#                       the dialog stays open and says so, nothing reports
#                       the item as shared
#   context-shortcut    right-click a file and pick Create shortcut: the
#                       link, its .lnk and its .alias appear beside it
#   view-tiles          View > Tiles: the folder keeps the Tiles layout
#   filter-pictures     Filter > Pictures, then Ctrl+A and Ctrl+C: only the
#                       picture is on the clipboard
#   corner-menu         a right-click in the window's bottom-right corner: the
#                       menu opens inside the window
#   themes              the bar and a context menu in the light, dark and
#                       high-contrast themes and in Japanese, and the
#                       keyboard's focus ring and menu row in the first three
#   keyboard-view       F6 to the bar, Right to View, Enter opens its menu,
#                       Down, Down, Enter: the folder keeps Medium icons
#   keyboard-new        F6 to the bar, Enter on New: a folder is made and its
#                       name typed
#   keyboard-context    right-click a file, Down to the strip's Cut, Right to
#                       Copy, Enter: the file is on the clipboard
#   menu-bar            Alt shows the menu bar: Right, Right to View, Down
#                       opens it, Down to Large icons, Enter: the folder
#                       keeps Large icons; Alt+H and Enter open About
#   keyboard-properties the keyboard alone: a file chosen by type-ahead,
#                       Shift+F10 opens its menu, Up to Properties, Enter:
#                       Properties opens; Escape, then the same with the
#                       Menu key
# With QUILLMERE_E2E_SHOTS set to a folder, the screenshots are kept there.
set -euo pipefail

app=$1
case_name=$2
id=""
e2e_pause=0.5
source "$(dirname "$0")/e2e_lib.sh"
e2e_init cmdbar-e2e

# Starts the program on the folder (more arguments after it) and waits for
# its window, placed at 100,100.
start_app() {
  local folder=$1
  shift
  start_app_titled "$(basename "$folder")" "$folder" --window-size 1000x700 "$@"
  id=$wid
  xdotool windowmove --sync "$id" 100 100
  sleep 0.8
}

# A click at window coordinates (button 3 is the secondary click), the
# pointer resting there first so the window sees it arrive.
point_and_click() {
  xdotool mousemove --window "$id" "$1" "$2"
  sleep 0.2
  xdotool click "${3:-1}"
  sleep 0.5
}

clipboard() {
  timeout 10 xclip -o -selection clipboard -t "$1" 2>/dev/null || true
}

# Waits (up to 60 seconds) until the file exists.
wait_for_file() {
  local file=$1
  poll_until '[ -e "$file" ]' 60 "$file did not appear"
}

# The words of the window's middle, where the dialogs open, as "CX CY TEXT"
# lines read from a fresh screenshot (a small region reads fast).
window_words() {
  eval "$(xdotool getwindowgeometry --shell "$id")"
  import -window root "$work/words.png"
  python3 "$(dirname "$0")/read_words.py" "$work/words.png" "$((X + WIDTH / 2 - 250))" "$((Y + 120))" 500 480
}

# The words of the whole window (its status bar and toast included).
all_window_words() {
  eval "$(xdotool getwindowgeometry --shell "$id")"
  import -window root "$work/words.png"
  python3 "$(dirname "$0")/read_words.py" "$work/words.png" "$X" "$Y" "$WIDTH" "$HEIGHT" | cut -d' ' -f3- | tr '\n' ' '
}

# Clicks the lowest WORD the window shows (read again until it is there, for
# up to 30 seconds); the dialogs' buttons are below their texts.
click_last_word() {
  local at="" word=$1
  poll_until 'at=$(window_words | awk -v w="$word" '"'"'$3 == w && (x == "" || $2 >= y) { x = $1; y = $2 } END { if (x != "") print x, y }'"'"') && [ -n "$at" ]' 30 || true
  [ -n "$at" ] || { cp "$work/words.png" "${QUILLMERE_E2E_SHOTS:-$work}/no-word.png" 2>/dev/null; fail "the window shows no \"$1\""; }
  local x y
  read -r x y <<<"$at"
  press_at "$x" "$y"
}

# The menu bar with its File menu open from the keyboard, and the selected
# item's menu opened by Shift+F10, as NAME-SUFFIX shots.
keyboard_menu_shots() {
  key alt
  shoot "menu-bar-$1" "1000 110 0 0"
  key Down
  shoot "menu-bar-file-$1" "500 300 0 0"
  key Escape
  key Escape
  key shift+F10
  shoot "keyboard-context-menu-$1"
  key Escape
}

# Whether the middle of the window shows WORD (read again for up to 30 seconds).
words_show() {
  local word=$1
  poll_until 'window_words | cut -d" " -f3 | grep -qx -- "$word"' 30
}

# A program of the test's own for plain text: it writes down what it was given.
install_recorder() {
  mkdir -p "$XDG_DATA_HOME/applications"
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
EOF
  # Listed for plain text as a program the user added.
  mkdir -p "$XDG_CONFIG_HOME"
  printf '[Added Associations]\ntext/plain=quillmere-test-recorder.desktop;\n' >"$XDG_CONFIG_HOME/mimeapps.list"
  # More programs than the lists show at once, all before "Recorder" by
  # name and none for plain text; and one the menus never show.
  local i
  for i in $(seq -w 1 30); do
    printf '[Desktop Entry]\nType=Application\nName=Album Maker %s\nExec=true %%F\nMimeType=image/png;\n' "$i" \
      >"$XDG_DATA_HOME/applications/quillmere-test-album-$i.desktop"
  done
  printf '[Desktop Entry]\nType=Application\nName=Access Prompt\nExec=true %%f\nNoDisplay=true\nMimeType=text/plain;\n' \
    >"$XDG_DATA_HOME/applications/quillmere-test-prompt.desktop"
}

# A checksum of the status bar (the window's lowest 40 points).
status_bar_sum() {
  import -window root -crop "600x40+100+$((100 + 700 - 40))" "$work/status.png"
  md5sum "$work/status.png" | cut -d' ' -f1
}

# The window, or a part of it, as a screenshot that is not blank.
shoot() {
  local name=$1 crop=${2:-}
  eval "$(xdotool getwindowgeometry --shell "$id")"
  if [ -n "$crop" ]; then
    read -r w h x y <<<"$crop"
    import -window root -crop "${w}x${h}+$((X + x))+$((Y + y))" "$work/$name.png"
  else
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$work/$name.png"
  fi
  local colours
  colours=$(convert "$work/$name.png" -format '%k' info:)
  [ "$colours" -ge 8 ] || fail "$name looks blank ($colours colours)"
  if [ -n "${QUILLMERE_E2E_SHOTS:-}" ]; then
    mkdir -p "$QUILLMERE_E2E_SHOTS"
    cp "$work/$name.png" "$QUILLMERE_E2E_SHOTS/"
  fi
}

# Where things are, in window points (the layout is the program's own): the
# command bar's row, its View and Filter buttons, their menus' rows (4 points
# of margin, rows of 24 with 1 between), the middle of the file list's first
# row below the Details header, the rows' pitch and a point of empty space
# below the rows.
bar_y=56
view_x=374
filter_x=466
menu_top=70
menu_row() { echo $((menu_top + 4 + 25 * $1 + 12)); }
first_row_y=124
row_pitch=28
# The second row of the list: alpha.txt.
alpha_y=$((first_row_y + row_pitch))
empty_y=220
list_x=420
# Up presses from a file menu's first row (the strip's Cut) to Properties.
properties_ups=3
# In an items menu opened at (x, y), one point right of and below the
# pointer: the strip's buttons (five of 44.8 over 224 points, 28 high) and
# the list rows below its separator (row k after s separators).
strip_button_x() { echo "$(($1 + 1 + 4 + 22 + 45 * $2))"; }
strip_y() { echo $(($1 + 1 + 4 + 14)); }
list_row_y() { echo $(($1 + 1 + 4 + 30 + 25 * $2 + $3 + 12)); }

fixture="$work/fixture"
mkdir -p "$fixture/source" "$fixture/target"
echo a >"$fixture/source/alpha.txt"
printf '\x89PNG\r\n\x1a\n' >"$fixture/source/photo.png"
mkdir -p "$fixture/source/albums"
export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config"
export XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"
settings="$XDG_CONFIG_HOME/quillmere/settings"

case "$case_name" in
  context-copy-paste)
    start_display
    start_app "$fixture/source"
    # The rows: albums, alpha.txt, photo.png (folders first, then by name).
    row=$alpha_y
    point_and_click "$list_x" "$row" 3
    point_and_click "$(strip_button_x "$list_x" 1)" "$(strip_y "$row")"
    # The same window opens the other folder (the clipboard is the window's).
    key ctrl+l
    xdotool type --window "$id" --delay 30 "$fixture/target"
    key Return
    sleep 0.5
    point_and_click "$list_x" "$empty_y" 3
    shoot "empty-space-menu"
    # New folder, New Text Document | four Open rows | Copy as path, Create
    # shortcut, Paste: the ninth row, after two separators.
    point_and_click "$((list_x + 100))" "$(list_row_y "$empty_y" 8 2)"
    wait_for_file "$fixture/target/alpha.txt"
    close_app
    ;;
  context-open-with | context-share)
    install_recorder
    start_display
    start_app "$fixture/source"
    point_and_click "$list_x" "$alpha_y" 3
    if [ "$case_name" = context-open-with ]; then
      # New folder, New Text Document | Open, Open in new tab, Open in new
      # window, Open With: the sixth row, after one separator.
      point_and_click "$((list_x + 100))" "$(list_row_y "$alpha_y" 5 1)"
      click_last_word Recorder
      shoot "open-with-dialog"
      click_last_word Open
    else
      # Cut, Copy, Rename, Share, Delete.
      point_and_click "$(strip_button_x "$list_x" 3)" "$(strip_y "$alpha_y")"
      click_last_word app
      click_last_word Recorder
      shoot "share-dialog"
      click_last_word Share
    fi
    poll_until '[ "$(cat "$work/opened" 2>/dev/null)" = "$fixture/source/alpha.txt" ]' 60 ||
      fail "the program got '$(cat "$work/opened" 2>/dev/null)'"
    close_app
    ;;
  share-email-fails)
    # The desktop's mail helper as it behaves with no mail program: it looks
    # for one for a few seconds, then gives up with status 3.
    mkdir -p "$work/bin"
    cat >"$work/bin/xdg-email" <<EOF
#!/bin/sh
echo "\$*" >"$work/emailed"
sleep 6
echo "xdg-email: no method available for opening 'mailto:'" >&2
exit 3
EOF
    chmod +x "$work/bin/xdg-email"
    export PATH="$work/bin:$PATH"
    start_display
    start_app "$fixture/source"
    point_and_click "$list_x" "$alpha_y" 3
    # Cut, Copy, Rename, Share, Delete.
    point_and_click "$(strip_button_x "$list_x" 3)" "$(strip_y "$alpha_y")"
    # The dialog opens with the keyboard on its first answer, Email (its
    # word on the button is not read back reliably; the option's is).
    words_show contact || fail "the Share dialog did not open: $(window_words | cut -d' ' -f3- | tr '\n' ' ')"
    key Return
    wait_for_file "$work/emailed"
    grep -q -- "--attach $fixture/source/alpha.txt" "$work/emailed" || fail "xdg-email got '$(cat "$work/emailed")'"
    # While the helper still looks, nothing is reported.
    sleep 2
    words=$(all_window_words)
    case "$words" in
      *shared*) fail "the item was reported as shared while the helper ran: $words" ;;
    esac
    poll_until 'words=$(all_window_words) && [[ "$words" == *"couldn'"'"'t be sent"* ]]' 60 ||
      fail "the dialog does not say the e-mail failed: $words"
    shoot "share-email-failed"
    case "$words" in
      *shared*) fail "the failure was reported as sharing: $words" ;;
    esac
    close_app
    ;;
  context-shortcut)
    start_display
    start_app "$fixture/source"
    point_and_click "$list_x" "$alpha_y" 3
    # New folder, New Text Document | four Open rows | Copy as path, Create
    # shortcut: the eighth row, after two separators.
    point_and_click "$((list_x + 100))" "$(list_row_y "$alpha_y" 7 2)"
    wait_for_file "$fixture/source/alpha.txt - Alias.alias"
    [ "$(readlink -f "$fixture/source/alpha.txt - Alias")" = "$(readlink -f "$fixture/source/alpha.txt")" ] ||
      fail "the shortcut is not a link to alpha.txt"
    [ -s "$fixture/source/alpha.txt - Alias.lnk" ] || fail "the shortcut has no .lnk"
    close_app
    ;;
  view-tiles)
    start_display
    start_app "$fixture/source"
    point_and_click "$view_x" "$bar_y"
    shoot "view-menu"
    point_and_click 430 "$(menu_row 6)"
    close_app
    grep -qi "^native_per_folder_view_modes_v1=tiles" "$settings" || fail "the folder did not keep the Tiles layout: $(grep -i view "$settings")"
    ;;
  filter-pictures)
    start_display
    start_app "$fixture/source"
    point_and_click "$filter_x" "$bar_y"
    point_and_click 520 "$(menu_row 3)"
    key ctrl+a
    key ctrl+c
    [ "$(clipboard UTF8_STRING)" = "$fixture/source/photo.png" ] ||
      fail "the clipboard holds: $(clipboard UTF8_STRING)"
    close_app
    ;;
  corner-menu)
    start_display
    start_app "$fixture/source"
    before=$(status_bar_sum)
    # The bottom-right corner of the list: the menu opens left of and above
    # the pointer, inside the window, its last row (the Compatibility
    # context menu) just above the pointer.
    point_and_click 975 645 3
    shoot "corner-menu"
    point_and_click 860 628
    shoot "corner-compatibility-menu"
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/app.err")"
    [ "$(status_bar_sum)" != "$before" ] || fail "picking the corner menu's last row changed nothing"
    close_app
    ;;
  themes)
    start_display
    for theme in light dark high-contrast; do
      start_app "$fixture/source" --theme "$theme"
      shoot "command-bar-$theme" "1000 80 0 0"
      # The keyboard's ring on Paste, then the View menu's second row.
      key F6
      key Right
      shoot "command-bar-focus-$theme" "1000 80 0 0"
      key Right
      key Return
      key Down
      shoot "view-menu-keyboard-$theme" "500 300 200 30"
      key Escape
      point_and_click "$list_x" "$alpha_y" 3
      shoot "context-menu-$theme"
      key Escape
      keyboard_menu_shots "$theme"
      close_app
    done
    ZQM_LANGUAGE=ja start_app "$fixture/source"
    shoot "command-bar-japanese" "1000 80 0 0"
    point_and_click "$list_x" "$alpha_y" 3
    shoot "context-menu-japanese"
    key Escape
    keyboard_menu_shots japanese
    close_app
    ;;
  keyboard-view)
    start_display
    start_app "$fixture/source"
    # The items view has the keyboard; the right pane is hidden, so F6 goes
    # round to the bar. New, then Paste (nothing is selected), then View.
    key F6
    key Right
    key Right
    key Return
    key Down
    key Down
    key Return
    close_app
    grep -qi "^native_per_folder_view_modes_v1=medium-icons" "$settings" ||
      fail "the folder did not keep Medium icons: $(grep -i view "$settings")"
    ;;
  keyboard-new)
    start_display
    start_app "$fixture/source"
    key F6
    key Return
    wait_for_file "$fixture/source/New folder"
    # The name field has the keyboard now, its text selected.
    xdotool type --window "$id" --delay 30 "made"
    key Return
    wait_for_file "$fixture/source/made"
    [ -d "$fixture/source/made" ] || fail "made is no folder"
    close_app
    ;;
  keyboard-context)
    start_display
    start_app "$fixture/source"
    point_and_click "$list_x" "$alpha_y" 3
    key Down
    key Right
    shoot "context-menu-keyboard"
    key Return
    [ "$(clipboard UTF8_STRING)" = "$fixture/source/alpha.txt" ] ||
      fail "the clipboard holds: $(clipboard UTF8_STRING)"
    close_app
    ;;
  menu-bar)
    start_display
    start_app "$fixture/source"
    key alt
    shoot "menu-bar" "1000 110 0 0"
    # File, Edit, View; its rows: Refresh, the two panes, Extra large icons,
    # Large icons.
    key Right
    key Right
    key Down
    for _ in 1 2 3 4; do key Down; done
    key Return
    key alt+h
    key Return
    words_show Version || fail "Help's item did not open About: $(window_words | cut -d' ' -f3- | tr '\n' ' ')"
    close_app
    grep -qi "^native_per_folder_view_modes_v1=large-icons" "$settings" ||
      fail "the folder did not keep Large icons: $(grep -i view "$settings")"
    ;;
  keyboard-properties)
    start_display
    start_app "$fixture/source"
    xdotool type --window "$id" --delay 60 "alp"
    sleep 1.2
    for opener in shift+F10 Menu; do
      key "$opener"
      shoot "keyboard-menu-$opener"
      # From the strip's Cut, Up goes round to the last row and on to Properties.
      for _ in $(seq 1 "$properties_ups"); do key Up; done
      key Return
      words_show Properties || fail "$opener and the keys did not open Properties: $(window_words | cut -d' ' -f3- | tr '\n' ' ')"
      key Escape
      sleep 0.5
    done
    close_app
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
