#!/usr/bin/env bash
# An installed copy: `cmake --install` of this build into a temporary folder
# (its path holding a space), then
#   - everything the program needs at run time is there: the program, the HTML
#     renderer, the modules, the icons at each size, the desktop entry (valid for
#     desktop-file-validate) and the folder's mark listing each installed file
#   - linked into the user's data folder as the README says, the desktop takes it
#     as the folder handler (xdg-mime default, read back by xdg-mime and GIO)
#   - started through its desktop entry (gio launch) on a folder holding an HTML
#     page and a PDF, the installed program's preview pane makes both pictures in
#     its thumbnail cache (their colours read back), with its own renderer and its
#     own PDF module, never the build tree's
# Usage: install_end_to_end.sh BUILD_FOLDER
set -euo pipefail

build=$1
app=""
source "$(dirname "$0")/e2e_lib.sh"
e2e_init install

sampler_pid=""
e2e_extra_cleanup() {
  if [ -n "$app_pid" ]; then kill -9 "$app_pid" 2>/dev/null || true; fi
  app_pid=""
  if [ -n "$sampler_pid" ]; then kill "$sampler_pid" 2>/dev/null || true; fi
}

prefix="$work/installed program"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install failed: $(tail -n 5 "$work/install.log")"

for part in bin/quillmere-native lib/quillmere/quillmere-html-renderer lib/quillmere/quillmere-pdf.so \
  lib/quillmere/quillmere-svg.so lib/quillmere/quillmere-transfer.so share/applications/quillmere.desktop \
  share/icons/hicolor/scalable/apps/quillmere.svg; do
  [ -s "$prefix/$part" ] || fail "the install has no $part"
done
[ -x "$prefix/lib/quillmere/quillmere-html-renderer" ] || fail "the installed renderer cannot be run"
for size in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/quillmere.png"
  [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] || fail "no ${size}x${size} icon"
done
if [ -n "$(find "$prefix" -name '*test*')" ]; then fail "the install holds test files: $(find "$prefix" -name '*test*')"; fi
# The mark lists exactly the files the install put there.
mark="$prefix/share/quillmere/bundle"
[ "$(head -n1 "$mark")" = quillmere ] || fail "the mark does not begin with quillmere"
(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort) >"$work/files"
(tail -n +2 "$mark"; echo share/quillmere/bundle) | sort >"$work/listed"
diff "$work/files" "$work/listed" >"$work/mark.diff" || fail "the mark does not list the installed files: $(cat "$work/mark.diff")"

entry="$prefix/share/applications/quillmere.desktop"
desktop-file-validate "$entry" >"$work/validate.log" 2>&1 || fail "desktop-file-validate: $(cat "$work/validate.log")"
[ -z "$(cat "$work/validate.log")" ] || fail "desktop-file-validate warns: $(cat "$work/validate.log")"
grep -qx 'MimeType=inode/directory;' "$entry" || fail "the entry does not open folders"
grep -qxF "Exec=\"$prefix/bin/quillmere-native\" %f" "$entry" || fail "the entry's Exec is $(grep '^Exec=' "$entry")"

# The folder is shown to the desktop as the README says (its entry and icon
# linked into the user's data folder), and made the folder handler.
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
export XDG_DATA_DIRS=/usr/local/share:/usr/share
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications" "$XDG_DATA_HOME/icons/hicolor/scalable/apps"
ln -sf "$entry" "$XDG_DATA_HOME/applications/"
ln -sf "$prefix/share/icons/hicolor/scalable/apps/quillmere.svg" "$XDG_DATA_HOME/icons/hicolor/scalable/apps/"
xdg-mime default quillmere.desktop inode/directory || fail "xdg-mime could not make the program the folder handler"
[ "$(xdg-mime query default inode/directory)" = quillmere.desktop ] ||
  fail "xdg-mime's folder handler is $(xdg-mime query default inode/directory)"
gio mime inode/directory >"$work/gio-mime.txt" 2>&1 || true
grep -qF "Default application for “inode/directory”: quillmere.desktop" "$work/gio-mime.txt" ||
  fail "GIO's folder handler: $(tr '\n' ' ' <"$work/gio-mime.txt")"

# A page of one colour and a one-page PDF of another.
folder="$work/pages"
mkdir -p "$folder"
printf '<!DOCTYPE html><html><body style="margin:0;background:rgb(20,160,60)"></body></html>\n' >"$folder/page.html"
python3 - "$folder/doc.pdf" <<'PY'
import sys
content = b"0.1 0.2 0.9 rg 0 0 300 300 re f"
objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R >>",
           b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content)]
data = b"%PDF-1.4\n"
offsets = []
for number, body in enumerate(objects, 1):
    offsets.append(len(data))
    data += b"%d 0 obj\n%s\nendobj\n" % (number, body)
xref = len(data)
data += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
data += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
data += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open(sys.argv[1], "wb").write(data)
PY

start_display 1280x900
# The programs running are sampled while the window works (the renderer runs
# for over a second: WebKit's processes start with it); only the window's own
# are looked at afterwards (other tests may run programs of the build tree).
while :; do
  ps -eo pid=,ppid=,args=
  echo --
  sleep 0.2
done >"$work/ps-all.log" 2>/dev/null &
sampler_pid=$!
# Started as the desktop starts it: its entry, the folder as its argument.
gio launch "$XDG_DATA_HOME/applications/quillmere.desktop" "$folder" >"$work/app.out" 2>"$work/app.err" ||
  fail "gio launch failed: $(cat "$work/app.err")"
wid=""
for _ in $(seq 1 300); do
  wid=$(xdotool search --name '^pages$' 2>/dev/null || true)
  wid=${wid##*$'\n'}
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || fail "the installed program showed no window: $(cat "$work/app.err")"
app_pid=$(xdotool getwindowpid "$wid")
[ "$(readlink "/proc/$app_pid/exe")" = "$prefix/bin/quillmere-native" ] ||
  fail "the window is not the installed program's: $(readlink "/proc/$app_pid/exe")"

wait_for_drawn_window

# Each file shown in the preview pane: its picture in the cache, and the
# colour at the middle of each.
centre_colour() { convert "$1" -format '%[fx:int(255*p{w/2,h/2}.r)] %[fx:int(255*p{w/2,h/2}.g)] %[fx:int(255*p{w/2,h/2}.b)]' info: 2>/dev/null; }
near() {
  local r g b wr wg wb
  read -r r g b <<<"$1"
  read -r wr wg wb <<<"$2"
  [ -n "${r:-}" ] && [ $(((r - wr) ** 2 + (g - wg) ** 2 + (b - wb) ** 2)) -le 1200 ]
}
# Waits for the preview picture of the file NAME (at most 60 s: WebKit starts
# slowly on a busy machine); prints its path.
preview_picture() {
  local found=""
  for _ in $(seq 1 600); do
    # Not the one being written in a temporary folder, only the one renamed into place.
    found=$(find "$XDG_CACHE_HOME" -name '.qltmp-*' -prune -o -path "*/preview-*/$1.*.png" -print -quit 2>/dev/null ||
      true)
    [ -n "$found" ] && break
    sleep 0.1
  done
  echo "$found"
}
keys alt+p
select_item doc
pdf_thumb=$(preview_picture doc.pdf)
[ -n "$pdf_thumb" ] || fail "no PDF thumbnail in the cache: $(find "$XDG_CACHE_HOME" -name '*.png' | head)"
# The next row: typed again, the name could join the last one typed.
keys Down
html_thumb=$(preview_picture page.html)
[ -n "$html_thumb" ] || fail "no HTML thumbnail in the cache (the renderer seen in $(grep -cF quillmere-html-renderer "$work/ps-all.log") samples; status: $(xdotool getwindowname "$wid")): $(find "$XDG_CACHE_HOME" -name '*.png' | head)"
near "$(centre_colour "$html_thumb")" "20 160 60" || fail "the HTML thumbnail is $(centre_colour "$html_thumb") at its middle"
near "$(centre_colour "$pdf_thumb")" "25 51 229" || fail "the PDF thumbnail is $(centre_colour "$pdf_thumb") at its middle"

pdf_modules=$(grep -F quillmere-pdf.so "/proc/$app_pid/maps" || true)
grep -qF "$prefix/lib/quillmere/quillmere-pdf.so" <<<"$pdf_modules" || fail "the installed PDF module is not loaded"
[ -z "$(grep -vF "$prefix/" <<<"$pdf_modules")" ] || fail "a PDF module outside the install is loaded"
kill "$sampler_pid" 2>/dev/null || true
sampler_pid=""
# The programs the window started, and theirs, in each sample.
awk -v root="$app_pid" '
  $0 == "--" {
    for (pid in args) {
      for (at = pid; at != "" && at != root && at != 0; at = parent[at]) {}
      if (at == root && pid != root) print args[pid]
    }
    delete args; delete parent; next
  }
  { pid = $1; parent[pid] = $2; $1 = ""; $2 = ""; args[pid] = substr($0, 3) }
' "$work/ps-all.log" >"$work/ps.log"
grep -qF "$prefix/lib/quillmere/quillmere-html-renderer " "$work/ps.log" || fail "the installed renderer was not seen running"
if grep -qF "$build/" "$work/ps.log"; then fail "a program of the build tree ran: $(grep -F "$build/" "$work/ps.log" | head -n 3)"; fi

kill -TERM "$app_pid"
for _ in $(seq 1 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then fail "the installed program did not end on SIGTERM"; fi
app_pid=""
echo "PASS: install"
