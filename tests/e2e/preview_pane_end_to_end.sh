#!/usr/bin/env bash
# The preview pane in a real window on a private Xvfb, driven with xdotool;
# what it shows is read back from screenshots (words by read_words.py,
# colours by ImageMagick).
# Usage: preview_pane_end_to_end.sh PROGRAM CASE [SHOTS_FOLDER]
#   text-and-markdown  a Markdown file drawn as formatted text, then a plain text file
#   picture            a red PNG fills the preview with red, again after a restart
#                      from the disk cache
#   archive-copy       an archive's entries: a click on a name copies the name, the
#                      header's copy button the whole listing (read with xclip)
#   pdf-pages          a PDF of three coloured pages: "1 / 3" and the first page's colour,
#                      then ▶ twice shows "3 / 3" and the third page's colour
#   text-size-and-width  A+ makes the text larger ("13 pt", wider lines) and a dragged
#                      reading-mode divider moves; both are as they were after a restart
# With SHOTS_FOLDER the screenshots are kept there.
set -euo pipefail

app=$1
case_name=$2
shots=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
e2e_pause=0.4
source "$(dirname "$0")/e2e_lib.sh"
e2e_init preview

e2e_on_failure() {
  if [ -n "$shots" ]; then cp "$work"/*.png "$shots"/ 2>/dev/null || true; fi
}

export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config"
export XDG_STATE_HOME="$work/state"
export XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"

start_app() {
  start_app_window --theme "${THEME:-light}" "$@"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  # The right-hand pane: its header and the preview area under it.
  pane_x=$((X + WIDTH - 440))
  pane_y=$((Y + 80))
  pane_w=440
  pane_h=$((HEIGHT - 110))
}

pane_words() { python3 "$here/read_words.py" "$work/$1.png" "$pane_x" "$pane_y" "$pane_w" "$pane_h"; }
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

# Shots of the pane until every wanted text is read (a busy machine draws
# later); the words of the last one are left in $found.
expect_pane_text() {
  local name=$1 what=$2
  shift 2
  local attempt missing
  found=""
  for attempt in $(seq 1 80); do
    shot "$name" 0.6
    found=$(pane_words "$name")
    missing=no
    for wanted in "$@"; do
      case "$(text_of <<<"$found") $(text_of <<<"$found" | tr -d ' ')" in *"$wanted"*) ;; *) missing=yes ;; esac
    done
    [ "$missing" = yes ] || break
  done
  # Words are also matched with the spaces between them left out.
  expect_text "$(text_of <<<"$found") $(text_of <<<"$found" | tr -d ' ')" "$what" "$@"
}

# The share (0..1) of the pane's pixels near the colour "R,G,B".
colour_share() {
  convert "$work/$1.png" -crop "${pane_w}x${pane_h}+${pane_x}+${pane_y}" +repage -fuzz 12% \
    -fill black +opaque "rgb($2)" -fill white -opaque "rgb($2)" -colorspace Gray -format '%[fx:mean]' info:
}

# Shots until at least the share of the pane is the colour.
expect_colour() {
  local name=$1 colour=$2 least=$3 what=$4 share=0 attempt
  for attempt in $(seq 1 100); do
    shot "$name" 0.5
    share=$(colour_share "$name" "$colour")
    if python3 -c "import sys; sys.exit(0 if $share >= $least else 1)"; then
      echo "$what: $share of the pane is rgb($colour)"
      return
    fi
  done
  fail "$what: only $share of the pane is rgb($colour)"
}

# The header's buttons (reading mode, A-, A+ for text), found by their
# tinted boxes, as "CX CY W H" lines from left to right: the reader takes
# "A+" for "At".
header_buttons() {
  python3 "$here/find_buttons.py" "$work/$1.png" "$pane_x" $((Y + 85)) "$pane_w" 45 14 | sort -k1,1n
}

# Shots until the header's size label reads SIZE points ("13" for "13 pt");
# only the header's strip is read, where the label stands out.
expect_text_size() {
  local name=$1 size=$2 read_back=""
  for _ in $(seq 1 80); do
    shot "$name" 0.5
    read_back=$(python3 "$here/read_words.py" "$work/$name.png" "$pane_x" $((Y + 85)) "$pane_w" 45 | text_of | tr -d ' ')
    case "$read_back" in *"${size}pt"*) return 0 ;; esac
  done
  fail "the text size is not $size pt: $read_back"
}

# The right end, in screen pixels, of the first lines of the text preview:
# larger text makes them longer.
text_right_end() {
  convert "$work/$1.png" -crop "400x100+${pane_x}+$((Y + 128))" +repage -fuzz 30% -trim -format '%[fx:page.x+w]' info:
}

# The reading mode's divider on the shot: the first column, from the
# window's left, that differs from the body's fill on a row below the text.
divider_x() {
  convert "$work/$1.png" -crop "$((WIDTH * 6 / 10))x1+${X}+$((Y + 730))" +repage -depth 8 txt:- |
    awk 'NR > 1 { split($1, at, ","); x[NR] = at[1]; c[NR] = $NF; n[$NF]++ }
         END { for (k in n) if (n[k] > most) { most = n[k]; fill = k }
               for (i = 2; i <= NR; i++) if (c[i] != fill) { print x[i]; exit } }'
}

# Shots until the divider is found where the test WANTS it ("any", or a
# column within a pixel); echoes where it is.
wait_for_divider() {
  local name=$1 wanted=$2 at=""
  for _ in $(seq 1 80); do
    shot "$name" 0.5
    at=$(divider_x "$name")
    if [ -n "$at" ] && { [ "$wanted" = any ] || [ "$((at - wanted))" -ge -1 -a "$((at - wanted))" -le 1 ]; }; then
      echo "$at"
      return 0
    fi
  done
  echo "${at:-none}"
  return 1
}

# A PDF of pages filled with the colours given as "r g b" (0..1) triples.
write_pdf() {
  python3 - "$@" <<'PY'
import sys
out, colours = sys.argv[1], sys.argv[2:]
objects = ["<< /Type /Catalog /Pages 2 0 R >>", None]
kids = []
for colour in colours:
    content = f"{colour} rg 0 0 300 300 re f".encode()
    objects.append(f"<< /Length {len(content)} >>\nstream\n{content.decode()}\nendstream")
    objects.append(f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents {len(objects)} 0 R >>")
    kids.append(f"{len(objects)} 0 R")
objects[1] = f"<< /Type /Pages /Kids [{' '.join(kids)}] /Count {len(kids)} >>"
data = b"%PDF-1.4\n"
offsets = []
for number, body in enumerate(objects, 1):
    offsets.append(len(data))
    data += f"{number} 0 obj\n{body}\nendobj\n".encode()
xref = len(data)
data += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
for offset in offsets:
    data += f"{offset:010d} 00000 n \n".encode()
data += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
open(out, "wb").write(data)
PY
}

start_display 1920x1200
folder="$work/folder"
mkdir -p "$folder"

case "$case_name" in
  text-and-markdown)
    printf '# Quarterly Heading\n\nSome **bold** words and `code`.\n\n- first point\n- second point\n' >"$folder/readme.md"
    printf 'plain notes here\n' >"$folder/notes.txt"
    start_app "$folder"
    keys alt+p
    select_item readme
    expect_pane_text markdown "the Markdown preview" Quarterly Heading bold words first point
    case "$(text_of <<<"$found")" in *"**"* | *"# Quarterly"*) fail "Markdown marks left in: $(text_of <<<"$found")" ;; esac
    select_item notes
    expect_pane_text text "the text preview" plain notes here
    ;;

  picture)
    convert -size 240x160 xc:'rgb(230,20,20)' "$folder/red.png"
    start_app "$folder"
    keys alt+p
    select_item red
    expect_colour picture "230,20,20" 0.15 "the picture"
    ls "$XDG_CACHE_HOME/quillmere/quicklook/v2/"preview-*/red.*.png >/dev/null 2>&1 ||
      fail "no cached picture under $XDG_CACHE_HOME"
    close_app
    # The next start reads the cached picture; the source is not read again.
    cached=$(ls "$XDG_CACHE_HOME/quillmere/quicklook/v2/"preview-*/red.*.png | head -n1)
    before=$(stat -c %Y "$cached")
    start_app "$folder"
    select_item red
    expect_colour again "230,20,20" 0.15 "the picture after a restart"
    [ "$(stat -c %Y "$cached")" = "$before" ] || fail "the cached picture was made again"
    ;;

  archive-copy)
    mkdir -p "$work/packed/docs"
    printf 'alpha\n' >"$work/packed/alpha.txt"
    printf 'beta beta\n' >"$work/packed/docs/beta.txt"
    (cd "$work/packed" && bsdtar --format zip -cf "$folder/bundle.zip" alpha.txt docs)
    start_app "$folder"
    keys alt+p
    select_item bundle
    expect_pane_text entries "the archive's entries" alpha.txt beta.txt
    # A name's cell copies the name.
    at=$(awk '$3 == "alpha.txt" { print $1, $2; exit }' <<<"$found")
    [ -n "$at" ] || fail "no alpha.txt to click"
    read -r name_x name_y <<<"$at"
    xdotool mousemove "$name_x" "$name_y"
    sleep 0.3
    xdotool click 1
    poll_until 'copied=$(timeout 10 xclip -o -selection clipboard 2>/dev/null || true) && [ "$copied" = "alpha.txt" ]' 60 ||
      fail "the name's click copied \"$copied\""
    # The header's copy button, at the pane's right edge, copies every entry.
    label_y=$(awk 'NR == 1 { print $2 }' <<<"$found")
    xdotool mousemove $((X + WIDTH - 33)) "$label_y"
    sleep 0.3
    xdotool click 1
    for _ in $(seq 1 80); do
      copied=$(timeout 10 xclip -o -selection clipboard 2>/dev/null || true)
      case "$copied" in Name*) break ;; esac
      sleep 0.3
    done
    expected=$(printf 'Name\tType\tSize\nalpha.txt\tFile\t6 bytes\ndocs/\tFolder\t\xe2\x80\x94\ndocs/beta.txt\tFile\t10 bytes')
    [ "$copied" = "$expected" ] || fail "the listing copied: $(printf '%q' "$copied")"
    ;;

  pdf-pages)
    write_pdf "$folder/three.pdf" "0.9 0.1 0.1" "0.1 0.7 0.1" "0.1 0.2 0.9"
    start_app "$folder"
    keys alt+p
    select_item three
    # The label sits close to its arrows: read loosely ("◀1 / 3▶" may come out as "41/3").
    expect_pane_text first "the first page" "/3"
    expect_colour first-colour "230,25,25" 0.1 "page 1"
    at=$(awk '$3 ~ /\/3?$|^3$/ { print $2; exit }' <<<"$found")
    [ -n "$at" ] || fail "no position label: $(text_of <<<"$found")"
    # ▶ is the header's right-most button, at the pane's right edge.
    for _ in 1 2; do
      xdotool mousemove $((X + WIDTH - 31)) "$at"
      sleep 0.3
      xdotool click 1
      sleep 0.8
    done
    expect_pane_text third "the third page" "3/3"
    expect_colour third-colour "25,51,230" 0.1 "page 3"
    ;;

  text-size-and-width)
    for i in $(seq 1 30); do echo "Line $i of the notes, with words to read"; done >"$folder/notes.txt"
    start_app "$folder"
    keys alt+p
    select_item notes
    # The first lines, read alone (a small region reads quicker than the pane).
    for _ in $(seq 1 80); do
      shot small 0.5
      case "$(python3 "$here/read_words.py" "$work/small.png" "$pane_x" $((Y + 128)) 400 60 | text_of)" in
        *"Line 1"*) break ;;
      esac
    done
    expect_text_size small 12
    buttons=$(header_buttons small)
    [ "$(wc -l <<<"$buttons")" -eq 3 ] || fail "the header's buttons are not three: $buttons"
    read -r larger_x larger_y _ <<<"$(tail -n1 <<<"$buttons")"
    small_end=$(text_right_end small)
    press_at "$larger_x" "$larger_y"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    expect_text_size large 13
    large_end=$(text_right_end large)
    echo "the first lines end at x $small_end at 12 pt, $large_end at 13 pt"
    [ "$large_end" -gt "$small_end" ] || fail "A+ did not make the text larger ($small_end, then $large_end)"
    read -r reading_x reading_y _ <<<"$(head -n1 <<<"$buttons")"
    press_at "$reading_x" "$reading_y"
    divider=$(wait_for_divider reading any) || fail "the reading mode shows no divider"
    # The divider, dragged to the right as a mouse does.
    xdotool mousemove $((X + divider)) $((Y + 730))
    sleep 0.3
    xdotool mousemove $((X + divider + 1)) $((Y + 730)) mousedown 1
    sleep 0.3
    for step in 40 80 120 160 200; do
      xdotool mousemove $((X + divider + step)) $((Y + 730))
      sleep 0.15
    done
    sleep 0.3
    xdotool mouseup 1
    sleep 0.3
    xdotool mousemove $((X + WIDTH - 100)) $((Y + HEIGHT / 2))
    for _ in $(seq 1 80); do
      shot dragged 0.5
      moved=$(divider_x dragged)
      [ -n "$moved" ] && [ "$moved" -ge $((divider + 60)) ] && break
    done
    echo "the divider went from x $divider to ${moved:-none}"
    [ -n "$moved" ] && [ "$moved" -ge $((divider + 60)) ] || fail "the drag did not move the divider ($divider)"
    close_app
    start_app "$folder"
    select_item notes
    expect_text_size restarted 13
    buttons=$(header_buttons restarted)
    read -r reading_x reading_y _ <<<"$(head -n1 <<<"$buttons")"
    [ -n "${reading_x:-}" ] || fail "no reading-mode button after the restart"
    press_at "$reading_x" "$reading_y"
    again=$(wait_for_divider reading-again "$moved") || fail "after a restart the divider is at $again, not $moved"
    close_app
    ;;

  *)
    fail "unknown case $case_name"
    ;;
esac
echo "passed: $case_name"
