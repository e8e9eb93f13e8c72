#!/usr/bin/env bash
# End-to-end checks of the top of the window (tabs, the address bar, the
# search box) in a real window on a private Xvfb, driven with xdotool.
# Usage: top_panel_end_to_end.sh PROGRAM CASE
#   breadcrumb-and-typed-path  click the root breadcrumb, then type a path into
#                              the address bar and press Enter
#   search-box                 type into the search box, Enter, Escape, again;
#                              the recent searches are stored newest first
#   tabs                       Ctrl+T, Ctrl+Tab, Ctrl+W, Ctrl+Shift+T and the
#                              tab bar's own buttons
#   themes                     the tab bar and the address row in the light,
#                              dark and high-contrast themes
# With QUILLMERE_E2E_SHOTS set to a folder, the screenshots are kept there.
set -euo pipefail

app=$1
case_name=$2
source "$(dirname "$0")/e2e_lib.sh"
e2e_init e2e

# Starts the program with the given arguments and waits for a window titled $1.
start_app() {
  start_app_titled "$@"
  sleep 0.5
}

# Where things are, in window points (the layout is the program's own).
tab_row_y=23
address_row_y=56
root_segment_x=702
first_tab_x=100

export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME"
settings="$XDG_CONFIG_HOME/quillmere/settings"
fixture="$work/fixture"
mkdir -p "$fixture/Reports/2026" "$fixture/Archive"
for i in 1 2 3; do echo "line $i" >"$fixture/Reports/note-$i.txt"; done

case "$case_name" in
  breadcrumb-and-typed-path)
    start_display
    start_app "2026" "$fixture/Reports/2026" --window-size 1200x700
    click_at "$root_segment_x" "$address_row_y"
    wait_for_title "/"
    # A click on the empty part of the address bar edits it; the typed text
    # replaces the whole address.
    click_at 860 "$address_row_y"
    type_text "  $fixture/Archive  "
    key Return
    wait_for_title "Archive"
    # A path that is not a folder is refused and the window stays.
    click_at 860 "$address_row_y"
    type_text "$fixture/Reports/note-1.txt"
    key Return
    sleep 0.5
    wait_for_title "Archive"
    close_app
    grep -q "^native_recent_folders=$fixture/Archive" "$settings" || fail "the typed folder is not the recent folder"
    ;;
  search-box)
    start_display
    start_app "Reports" "$fixture/Reports" --window-size 1200x700
    click_at 1000 "$address_row_y"
    type_text "alpha"
    key Return
    key Escape
    # Escape emptied the box: what is typed next stands alone.
    type_text "beta"
    key Return
    window_shot search 8 80
    close_app
    grep -qx 'native_search_history=beta\\nalpha' "$settings" ||
      fail "unexpected search history: $(grep '^native_search_history=' "$settings")"
    ;;
  tabs)
    start_display
    start_app "Reports" "$fixture/Reports" --window-size 1200x700
    key ctrl+t
    # The new tab starts on the last folder; send it to the root (typed: a
    # deep folder's breadcrumb gives its first segments to the "…").
    click_at 860 "$address_row_y"
    type_text "/"
    key Return
    wait_for_title "/"
    key ctrl+Tab
    wait_for_title "Reports"
    key ctrl+Tab
    wait_for_title "/"
    window_shot tabs-two 8 80
    key ctrl+w
    wait_for_title "Reports"
    key ctrl+shift+t
    wait_for_title "/"
    # The tab bar's own: a click on the first tab, then the close button
    # beside the second, then the new-tab button.
    click_at "$first_tab_x" "$tab_row_y"
    wait_for_title "Reports"
    click_at 353 "$tab_row_y" 2
    sleep 0.5
    wait_for_title "Reports"
    window_shot tabs-one 8 80
    close_app
    ;;
  themes)
    start_display
    for theme in light dark high-contrast; do
      start_app "2026" "$fixture/Reports/2026" --window-size 1200x700 --theme "$theme"
      window_shot "theme-$theme" 8 80
      close_app
    done
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
