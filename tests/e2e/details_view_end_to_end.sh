#!/usr/bin/env bash
# End-to-end checks of the Details view in a real window on a private Xvfb,
# driven with xdotool.
# Usage: details_view_end_to_end.sh PROGRAM CASE [REFERENCE]
#   sort-select-open   click the Size title to sort, click a row and
#                      Shift+click another (the range as shown), double-click
#                      a folder to open it
#   rename-in-row      F2 and a new name with Enter renames in the row;
#                      Escape cancels
#   resize-column      drag the Name column's edge; the width is kept
#   themes             the header and rows in the light, dark and
#                      high-contrast themes, and in Japanese
#   shaped-names       a flag, a joined emoji, a skin tone, "नमस्ते", "مرحبا" and
#                      "cafe" + U+0301 as names, in Details (light and dark) and
#                      Large icons: each drawn pixel for pixel as HarfBuzz and
#                      FreeType alone draw it in the same face (REFERENCE,
#                      quillmere_shaped_reference)
# With QUILLMERE_E2E_SHOTS set to a folder, the screenshots are kept there.
set -euo pipefail

app=$1
case_name=$2
e2e_pause=0.4
source "$(dirname "$0")/e2e_lib.sh"
e2e_init e2e

# Starts the program with the given arguments and waits for a window titled $1.
start_app() {
  start_app_titled "$1" "${@:2}" --window-size 1280x800
  sleep 1
}

# Where things are, in window points: the header's middle, the columns'
# left edges at their default widths, and row N's middle (24-point rows
# every 28 points below the 24-point header).
header_y=100
name_x=337
size_x=1077
row_y() { echo $((124 + 28 * $1)); }

# The pointer rests before the press, so the row under it is hovered first.
click_at() {
  xdotool mousemove --window "$(window_id)" "$1" "$2"
  sleep 0.2
  xdotool click "${3:-1}"
  sleep 0.4
}

clipboard_text() {
  xclip -o -selection clipboard 2>/dev/null || true
}

export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME"
settings="$XDG_CONFIG_HOME/quillmere/settings"
fixture="$work/fixture"
mkdir -p "$fixture/Sub"
head -c 3000 /dev/zero >"$fixture/big.bin"
head -c 2000 /dev/zero >"$fixture/mid.txt"
echo >"$fixture/small.txt"

case "$case_name" in
  sort-select-open)
    start_display
    start_app fixture "$fixture"
    # By name: Sub, big, mid, small. By size, smallest first (folders stay first): Sub, small, mid, big.
    click_at $((size_x + 40)) "$header_y"
    click_at 450 "$(row_y 1)"
    xdotool keydown shift
    click_at 450 "$(row_y 3)"
    xdotool keyup shift
    sleep 0.3
    key super+alt+c
    copied=$(clipboard_text)
    first=$(grep -n "small.txt" <<<"$copied" | cut -d: -f1 || true)
    middle=$(grep -n "mid.txt" <<<"$copied" | cut -d: -f1 || true)
    last=$(grep -n "big.bin" <<<"$copied" | cut -d: -f1 || true)
    [ -n "$first" ] && [ -n "$middle" ] && [ -n "$last" ] && [ "$first" -lt "$middle" ] && [ "$middle" -lt "$last" ] ||
      fail "the Shift+click range is not small, mid, big as sorted: $copied"
    if grep -q "Sub" <<<"$copied"; then fail "the folder is in the range: $copied"; fi
    window_shot sorted-range 16
    # A double-click on the folder opens it in place.
    # (Tried again on a busy machine, where two clicks can fall in one frame.)
    xdotool mousemove --window "$(window_id)" 450 "$(row_y 0)"
    sleep 0.3
    for _ in 1 2 3; do
      xdotool click --repeat 2 --delay 100 1
      sleep 1
      [ "$(xdotool getwindowname "$(window_id)" 2>/dev/null)" = Sub ] && break
    done
    wait_for_title Sub
    close_app
    ;;
  rename-in-row)
    start_display
    start_app fixture "$fixture"
    click_at 450 "$(row_y 3)"
    key F2
    window_shot rename-field 16
    xdotool type --window "$(window_id)" --delay 30 "tiny"
    key Return
    for _ in $(seq 1 300); do [ -f "$fixture/tiny.txt" ] && break; sleep 0.1; done
    [ -f "$fixture/tiny.txt" ] && [ ! -e "$fixture/small.txt" ] || fail "F2, a name and Enter did not rename in the row"
    # Renamed "tiny", the item stays the fourth row; Escape leaves its name.
    click_at 450 "$(row_y 3)"
    key F2
    xdotool type --window "$(window_id)" --delay 30 "lost"
    key Escape
    sleep 0.5
    [ -f "$fixture/tiny.txt" ] && [ ! -e "$fixture/lost.txt" ] || fail "Escape renamed the file"
    close_app
    ;;
  resize-column)
    start_display
    start_app fixture "$fixture"
    # The Name column's right edge is at name_x + 420: pressed 3 points in, dragged 60 to the right.
    edge=$((name_x + 417))
    xdotool mousemove --window "$(window_id)" "$edge" "$header_y"
    sleep 0.3
    xdotool mousedown 1
    for dx in 10 20 30 40 50 60; do
      xdotool mousemove --window "$(window_id)" $((edge + dx)) "$header_y"
      sleep 0.1
    done
    xdotool mouseup 1
    sleep 0.4
    window_shot resized 16
    close_app
    grep -q "^native_details_column_widths=name=480;" "$settings" ||
      fail "the dragged width was not kept: $(grep native_details_column_widths "$settings" || true)"
    ;;
  themes)
    start_display
    for theme in light dark high-contrast; do
      start_app fixture "$fixture" --theme "$theme"
      click_at 450 "$(row_y 1)"
      window_shot "details-$theme" 16
      close_app
    done
    ZQM_LANGUAGE=ja start_app fixture "$fixture"
    window_shot details-japanese 16
    close_app
    ;;
  shaped-names)
    reference=${3:?the shaped_reference program}
    shaped="$work/shaped"
    mkdir -p "$shaped"
    emoji=/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf
    # Each name and the face the window draws it from (Arabic: DejaVu Sans,
    # the interface font's last face, has its letters).
    samples=("/usr/share/fonts/opentype/inter/Inter-Regular.otf|cafe$(printf '\u0301')"
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf|$(printf '\u0645\u0631\u062D\u0628\u0627')"
      "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf|$(printf '\u0928\u092E\u0938\u094D\u0924\u0947')"
      "$emoji|$(printf '\U0001F1EF\U0001F1F5')" "$emoji|$(printf '\U0001F469\u200D\U0001F4BB')"
      "$emoji|$(printf '\U0001F44D\U0001F3FD')")
    for sample in "${samples[@]}"; do
      [ -f "${sample%%|*}" ] || fail "${sample%%|*} is not installed (scripts/setup.sh)"
      mkdir "$shaped/${sample#*|}"
    done
    # The pieces of $work/$1.png at "W H X Y" ($3 on) trimmed to their ink; the
    # background is sampled at $2 ("X Y").
    cut_pieces() {
      local shot=$1 i=0 piece
      bg=$(convert "$work/$shot.png" -format "%[fx:int(255*p{$2}.r)],%[fx:int(255*p{$2}.g)],%[fx:int(255*p{$2}.b)]" info:)
      shift 2
      for piece in "$@"; do
        read -r w h x y <<<"$piece"
        convert "$work/$shot.png" -crop "${w}x${h}+${x}+${y}" +repage -trim +repage "$work/piece-$i.png"
        i=$((i + 1))
      done
      pieces=$i
    }
    # Whether every sample, drawn in ink $1 over the sampled background by
    # the reference, is one of the pieces pixel for pixel (within 2 % a
    # channel: the blending's rounding). Sets unmatched.
    samples_match() {
      local sample i found
      unmatched=""
      for sample in "${samples[@]}"; do
        "$reference" "${sample%%|*}" 0 15 "${sample#*|}" "$1" "$bg" "$work/reference.ppm" || fail "the reference failed"
        convert "$work/reference.ppm" -trim +repage "$work/reference.png"
        found=0
        for i in $(seq 0 $((pieces - 1))); do
          [ "$(identify -format '%wx%h' "$work/reference.png")" = "$(identify -format '%wx%h' "$work/piece-$i.png")" ] || continue
          if [ "$(compare -metric AE -fuzz 2% "$work/reference.png" "$work/piece-$i.png" null: 2>&1)" = 0 ]; then
            found=1
            break
          fi
        done
        [ "$found" = 1 ] || unmatched="$unmatched ${sample#*|}"
      done
      [ -z "$unmatched" ]
    }
    # The Name cells of the six rows, right of their icons, and the six labels
    # of Large icons' first row of tiles (window points, 1300x850).
    rows=()
    for i in 0 1 2 3 4 5; do rows+=("374 22 366 $((112 + 28 * i))"); done
    labels=()
    for i in 0 1 2 3 4 5; do labels+=("150 24 $((345 + 156 * i)) 198"); done
    start_display 1300x850
    for theme in light dark; do
      ink="32,32,32"
      [ "$theme" = dark ] && ink="243,243,243"
      start_app_titled shaped "$shaped" --window-size 1300x850 --window-position 0,0 --theme "$theme"
      wid=$(window_id)
      wait_for_drawn_window
      # The pointer away from the rows: none is hovered.
      xdotool mousemove 1200 700
      matched=0
      for _ in $(seq 1 60); do
        window_shot "shaped-details-$theme" 16
        cut_pieces "shaped-details-$theme" "700 123" "${rows[@]}"
        if samples_match "$ink"; then matched=1; break; fi
        sleep 0.25
      done
      [ "$matched" = 1 ] || fail "in Details ($theme) not drawn as HarfBuzz and FreeType draw them:$unmatched"
      if [ "$theme" = light ]; then
        key ctrl+shift+2
        matched=0
        for _ in $(seq 1 60); do
          window_shot shaped-large-icons 16
          cut_pieces shaped-large-icons "346 210" "${labels[@]}"
          if samples_match "$ink"; then matched=1; break; fi
          sleep 0.25
        done
        [ "$matched" = 1 ] || fail "in Large icons not drawn as HarfBuzz and FreeType draw them:$unmatched"
      fi
      close_app
    done
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
