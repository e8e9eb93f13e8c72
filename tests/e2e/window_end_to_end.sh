#!/usr/bin/env bash
# End-to-end checks of quillmere-native in a real window on a private Xvfb.
# Usage: window_end_to_end.sh PROGRAM CASE
#   opens-and-keeps-settings  open a fixture folder, check title and pixels,
#                             close, check the settings, start again
#   unreadable-start-folder   a start folder that cannot be listed
#   no-display                no display at all: one line and status 1
#   dead-display              a DISPLAY with no X server behind it: the same
#   keys-act-on-the-window    Ctrl+Shift+2, Alt+Up, F5 and chords typed quickly
#   stored-theme              a theme chosen once is the theme of a plain start
#   relative-start-folder     a relative folder is read against the working directory
#   finishes-interrupted-operations
#                             the journal of a killed run: its unfinished copy
#                             goes, its set-aside item comes back
#   tree-and-pane-width       the folder tree from the keyboard, a dragged navigation
#                             pane kept after a restart, screenshots at two sizes
#   follows-desktop-colour-scheme
#                             in a private D-Bus session with the desktop portal and
#                             dconf: "Follow the system" turns dark, high contrast and
#                             light again as gsettings changes the desktop's settings
#                             while the window is open
set -euo pipefail

app=$1
case_name=$2
source "$(dirname "$0")/e2e_lib.sh"
e2e_init e2e

# A screenshot that shows more than a flat frame (text and lines give many
# colours), taken again until it does (for up to 60 seconds).
check_not_blank() {
  local shot="$work/$1.png"
  poll_until 'import -window root "$shot" && [ "$(convert "$shot" -format "%k" info:)" -ge 20 ]' 60 ||
    fail "the screenshot looks blank ($(convert "$shot" -format '%k' info:) colours)"
}

# A checksum of the window's lowest 40 rows: the status bar.
status_bar_sum() {
  local id geometry
  id=$(window_id)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  import -window root -crop "${WIDTH}x40+${X}+$((Y + HEIGHT - 40))" "$work/status.png"
  md5sum "$work/status.png" | cut -d' ' -f1
}

# The mean brightness of the window, 0 to 100.
window_brightness() {
  local id
  id=$(window_id)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$work/window.png"
  convert "$work/window.png" -colorspace Gray -format '%[fx:int(100*mean)]' info:
}

export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config"
export XDG_STATE_HOME="$work/state"
mkdir -p "$HOME"
settings="$XDG_CONFIG_HOME/quillmere/settings"

case "$case_name" in
  opens-and-keeps-settings)
    start_display
    fixture="$work/fixture-folder"
    mkdir -p "$fixture/Reports"
    for i in 1 2 3 4 5; do echo "line $i" >"$fixture/note-$i.txt"; done
    start_app_titled "fixture-folder" "$fixture" --window-size 1200x800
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
    start_app_titled "fixture-folder"
    check_not_blank second
    close_app
    ;;
  unreadable-start-folder)
    start_display
    start_app_titled "missing-folder" "$work/missing-folder"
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
  dead-display)
    # A display name with no X server behind it (and none for Wayland).
    status=0
    env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:119 "$app" "$work" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 1 ] || fail "expected exit status 1, got $status"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "expected one line, got: $(cat "$work/err")"
    grep -q '^failed to run native quillmere: cannot connect to the display :119$' "$work/err" ||
      fail "unexpected message: $(cat "$work/err")"
    ;;
  keys-act-on-the-window)
    start_display
    fixture="$work/parent/fixture-folder"
    mkdir -p "$fixture/inner"
    for i in 1 2 3; do echo "line $i" >"$fixture/note-$i.txt"; done
    start_app_titled "fixture-folder" "$fixture" --window-size 1000x760
    sleep 0.5
    id=$(window_id)
    # Control+Shift+2: the large icons for this folder, kept for the next run.
    xdotool key --window "$id" ctrl+shift+2
    sleep 0.3
    # F5 refreshes: the status bar says so; a key bound to nothing changes nothing.
    before=$(status_bar_sum)
    xdotool key --window "$id" F7
    sleep 0.4
    [ "$(status_bar_sum)" = "$before" ] || fail "an unbound key changed the status bar"
    xdotool key --window "$id" F5
    poll_until '[ "$(status_bar_sum)" != "$before" ]' 30 "F5 left the status bar as it was"
    # Alt+Up goes up, Alt+Left back; chords typed 12 ms apart all act.
    xdotool key --window "$id" alt+Up
    wait_for_title "parent"
    xdotool key --window "$id" alt+Left
    wait_for_title "fixture-folder"
    for _ in $(seq 1 12); do
      xdotool key --delay 12 --window "$id" alt+Up alt+Left
      sleep 0.15
    done
    wait_for_title "fixture-folder"
    xdotool key --delay 12 --window "$id" alt+Up alt+Left alt+Up
    wait_for_title "parent"
    close_app
    grep -q "^native_per_folder_view_modes_v1=large-icons	$fixture\$" "$settings" ||
      fail "the view mode was not kept: $(grep per_folder "$settings")"
    ;;
  stored-theme)
    start_display
    fixture="$work/themed"
    mkdir -p "$fixture"
    start_app_titled "themed" "$fixture" --theme dark --window-size 900x760
    poll_until '[ "$(window_brightness)" -lt 40 ]' 30 || fail "the window is not dark ($(window_brightness))"
    dark=$(window_brightness)
    close_app
    grep -qx "native_theme_mode=dark" "$settings" || fail "the dark theme was not stored"
    start_app_titled "themed" --window-size 900x760
    poll_until '[ "$(window_brightness)" -le "$((dark + 5))" ] && [ "$(window_brightness)" -lt 40 ]' 30 ||
      fail "a plain start did not show the stored dark theme ($(window_brightness), stored $dark)"
    close_app
    start_app_titled "themed" "$fixture" --theme light --window-size 900x760
    poll_until '[ "$(window_brightness)" -gt 60 ]' 30 "the command line's light theme did not hold"
    close_app
    ;;
  relative-start-folder)
    start_display
    mkdir -p "$work/place/Documents"
    cd "$work/place"
    start_app_titled "Documents" Documents --window-size 900x760
    sleep 0.5
    xdotool key --window "$(window_id)" alt+Up
    wait_for_title "place"
    close_app
    ;;
  finishes-interrupted-operations)
    start_display
    fixture="$work/fixture-folder"
    operation=0123456789abcdef
    partial="$fixture/.report.zqm-partial-$operation-0badc0de"
    aside="$fixture/.notes.txt.zqm-replace-$operation-1"
    mkdir -p "$partial/sub"
    echo "half made" >"$partial/sub/half.txt"
    echo "the only copy" >"$aside"
    journal="$XDG_STATE_HOME/quillmere/journal"
    mkdir -p "$journal"
    machine=$(tr -d '\n' </etc/machine-id 2>/dev/null || true)
    # This user's and this machine's, with the identities of what its
    # operation made; no process holds its lock: the run that wrote it is gone.
    printf 'quillmere operation journal 2\nowner %s %s\noperation %s\nfolder %s\npartial 1 %s\nmade 1 %s\naside 2 %s %s %s\n' \
      "$(id -u)" "${machine:--}" "$operation" "$fixture" "$partial" "$(stat -c '%d %i' "$partial")" \
      "$(stat -c '%d %i' "$aside")" "$fixture/notes.txt" "$aside" >"$journal/operation-1-00000000.journal"
    start_app_titled "fixture-folder" "$fixture" --window-size 1000x760
    check_not_blank recovered
    close_app
    [ ! -e "$partial" ] || fail "the unfinished copy was left"
    [ "$(cat "$fixture/notes.txt" 2>/dev/null)" = "the only copy" ] || fail "the replaced item did not come back"
    [ "$(ls -A "$fixture")" = "notes.txt" ] || fail "unexpected items: $(ls -A "$fixture")"
    [ -z "$(ls -A "$journal")" ] || fail "the journal was left: $(ls -A "$journal")"
    ;;
  tree-and-pane-width)
    start_display
    fixture="$work/top"
    mkdir -p "$fixture/alpha/inner" "$fixture/beta"
    start_app_titled "top" "$fixture" --window-size 1200x800
    sleep 0.5
    id=$(window_id)
    # F6 three times: App bar buttons, address bar, navigation pane (the
    # right pane is hidden). Then Down to alpha, Right expands it, Right again
    # opens its first folder.
    for _ in 1 2 3; do xdotool key --window "$id" F6; sleep 0.15; done
    xdotool key --window "$id" Down
    sleep 0.2
    xdotool key --window "$id" Right
    sleep 0.3
    xdotool key --window "$id" Right
    wait_for_title "inner"
    # Left goes back up to alpha; the navigation pane's splitter (a quarter of
    # the content's width from its left edge) dragged 100 points right.
    xdotool key --window "$id" Left
    wait_for_title "alpha"
    eval "$(xdotool getwindowgeometry --shell "$id")"
    check_not_blank "tree-1200x800"
    splitter_x=$((X + 8 + 296))
    xdotool mousemove "$splitter_x" $((Y + 400))
    sleep 0.2
    xdotool mousedown 1
    for step in 20 40 60 80 100; do
      xdotool mousemove $((splitter_x + step)) $((Y + 400))
      sleep 0.05
    done
    xdotool mouseup 1
    sleep 0.3
    close_app
    # (Under Xvfb without a window manager the toolkit reads the held
    # pointer in another frame of reference, so the width the drag gives is
    # not checked, only that it is a dragged one within the pane's limits.)
    width=$(sed -n 's/^native_navigation_pane_width=//p' "$settings")
    [ -n "$width" ] || fail "the dragged width was not kept: $(cat "$settings")"
    awk -v w="$width" 'BEGIN { exit !(w >= 160 && w <= 592) }' || fail "the kept width is $width"
    # A second run opens with it and keeps it.
    start_app_titled "top" "$fixture" --window-size 1920x1200
    sleep 0.5
    check_not_blank "tree-1920x1200"
    close_app
    [ "$(sed -n 's/^native_navigation_pane_width=//p' "$settings")" = "$width" ] ||
      fail "the width changed in the second run"
    ;;
  follows-desktop-colour-scheme)
    start_display
    # Everything the session starts on demand (the portal and its GTK
    # backend, dconf's service) keeps to this case's folders and display.
    export XDG_RUNTIME_DIR="$work/run" XDG_CURRENT_DESKTOP=GNOME
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    # The window's network places start gvfs, whose FUSE mount sits in it.
    e2e_extra_cleanup() { fusermount -u "$XDG_RUNTIME_DIR/gvfs" 2>/dev/null || true; }
    dbus-update-activation-environment DISPLAY HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR XDG_CURRENT_DESKTOP
    e2e_bus_services
    gsettings set org.gnome.desktop.interface color-scheme default
    fixture="$work/desktop-themed"
    mkdir -p "$fixture"
    start_app_titled "desktop-themed" "$fixture" --window-size 900x760
    poll_until '[ "$(window_brightness)" -gt 60 ]' 30 || fail "the window is not light at the start ($(window_brightness))"
    # Waits up to 60 seconds for the window's brightness to pass the test.
    wait_for_brightness() {
      local test=$1 value=$2 what=$3
      poll_until 'now=$(window_brightness) && [ "$now" "$test" "$value" ]' 60 || fail "$what (brightness $now)"
    }
    gsettings set org.gnome.desktop.interface color-scheme prefer-dark
    wait_for_brightness -lt 40 "the window did not turn dark with the desktop"
    dark=$now
    # The answer came from the portal, which the window started.
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner org.freedesktop.portal.Desktop | grep -q true ||
      fail "the desktop portal is not running"
    gsettings set org.gnome.desktop.a11y.interface high-contrast true
    wait_for_brightness -lt "$((dark - 3))" "the window did not turn to high contrast"
    gsettings set org.gnome.desktop.a11y.interface high-contrast false
    wait_for_brightness -ge "$((dark - 1))" "the window did not leave high contrast"
    [ "$now" -lt 40 ] || fail "the window left high contrast for light, not the desktop's dark ($now)"
    gsettings set org.gnome.desktop.interface color-scheme prefer-light
    wait_for_brightness -gt 60 "the window did not turn light again"
    close_app
    grep -qx "native_theme_mode=system" "$settings" || fail "the theme stored is not the system's"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
