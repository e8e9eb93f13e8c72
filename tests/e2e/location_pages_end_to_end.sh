#!/usr/bin/env bash
# The Git checkout-excluded view and the location pages in a real window on a
# private Xvfb, driven with xdotool; what the window shows is read back from
# its screenshots (read_words.py).
# Usage: location_pages_end_to_end.sh PROGRAM CASE [SHOTS_FOLDER]
#   git-view   a sparse checkout made here with git: its left-out items are
#              listed as "Not checked out", and Delete on one is refused
#   pages      Home, Gallery, This PC and Network show their headings and items
# THEME (light, dark, high-contrast) and ZQM_LANGUAGE pass through to the
# program. With SHOTS_FOLDER the screenshots are kept there.
set -euo pipefail

app=$1
case_name=$2
shots=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
e2e_pause=0.4
source "$(dirname "$0")/e2e_lib.sh"
e2e_init pages

e2e_on_failure() {
  if [ -n "$shots" ]; then cp "$work"/*.png "$shots"/ 2>/dev/null || true; fi
}

export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/quillmere"

start_app() {
  start_app_window --theme "${THEME:-light}" --window-size 1400x800 "$@"
}

# The words of the whole window in a shot, as running text.
window_text() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  python3 "$here/read_words.py" "$work/$1.png" "$X" "$Y" "$WIDTH" "$HEIGHT" | cut -d' ' -f3- | tr '\n' ' '
}

# Takes shots until every wanted text is read (a busy machine draws later).
expect_window_text() {
  local name=$1
  shift
  local found="" missing
  for _ in $(seq 1 60); do
    shot "$name" 0.6
    found=$(window_text "$name")
    missing=""
    for wanted in "$@"; do
      case "$found" in *"$wanted"*) ;; *) missing=$wanted ;; esac
    done
    [ -n "$missing" ] || return 0
  done
  fail "$name: no \"$missing\" in: $found"
}

# Runs git for the fixture with no configuration of this machine.
fixture_git() {
  GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=Test GIT_AUTHOR_EMAIL=test@example.invalid \
    GIT_COMMITTER_NAME=Test GIT_COMMITTER_EMAIL=test@example.invalid git -C "$repo" "$@" >/dev/null
}

start_display 1920x1200

case "$case_name" in
  git-view)
    command -v git >/dev/null || { echo "git is not installed: skipped"; exit 0; }
    repo="$work/repo"
    mkdir -p "$repo/src" "$repo/docs/guide" "$repo/archive"
    echo r >"$repo/README"
    echo s >"$repo/src/main.c"
    echo d >"$repo/docs/guide/intro.md"
    echo a >"$repo/archive/old.txt"
    fixture_git init -q
    fixture_git add -A
    fixture_git commit -q -m start
    fixture_git sparse-checkout set --no-cone /README /src/
    [ ! -e "$repo/docs" ] || fail "the sparse checkout left docs on disk"
    printf "quillmere-settings 1\nnative_folder_options_view=show-git-checkout-excluded=true\n" \
      >"$XDG_CONFIG_HOME/quillmere/settings"
    start_app "$repo"
    expect_window_text listed "archive" "docs" "Not checked out" "README"
    # A file action on a placeholder is refused with the view's text.
    select_item docs
    keys Delete
    expect_window_text refused "Check out this Git item locally"
    [ -f "$repo/README" ] || fail "README is gone"
    close_app
    ;;

  pages)
    mkdir -p "$HOME/Documents" "$HOME/Pictures/trips"
    echo n >"$HOME/notes-for-home.txt"
    convert -size 64x48 xc:orange "$HOME/Pictures/trips/sunset.png"
    start_app --home
    expect_window_text home "Recent" "Documents" "Pictures" "notes-for-home"
    close_app
    start_app --gallery
    expect_window_text gallery "Gallery" "Images" "sunset"
    close_app
    start_app --this-pc "$HOME"
    expect_window_text this-pc "Locations" "Mobile devices" "Devices and drives" "free of"
    # A search lists what it finds under the start folder and the volumes
    # as Content entries: name, type and size, folder.
    click_at 1200 56
    type_text "notes-for"
    key Return
    expect_window_text this-pc-search "Search results" "notes-for-home" "Document" "home/notes-for-home.txt"
    close_app
    # No network share is mounted here: the notice and the empty list.
    start_app --network
    expect_window_text network "Network discovery" "Connect to Server" "Network locations"
    close_app
    ;;

  *) fail "unknown case $case_name" ;;
esac
echo "ok: $case_name"
