#!/usr/bin/env bash
# An installed copy: the README's install steps, word for word, into its
# folder (plain-prefix: the desktop entry names the program by its path) or
# into one whose path holds a space (spaced-prefix: the steps' folder alone
# replaced, quoted; the entry starts the launcher bin/quillmere), then
#   - everything the program needs at run time is there: the program and its
#     launcher, the HTML renderer, the modules, the icons at each size, the
#     desktop entry (valid for desktop-file-validate) and the folder's mark
#     listing each installed file
#   - beside another file manager, listed first for folders in the desktop's
#     MIME cache, the program stays the folder handler the README's step made
#     it, read back by xdg-mime and GIO, and gio open and xdg-open both start
#     the installed program on a folder (the other one never runs)
#   - started by xdg-open on a folder holding an HTML page and a PDF, the
#     installed program's preview pane makes both pictures in its thumbnail
#     cache (their colours read back), with its own renderer and its own PDF
#     module, never the build tree's
# Usage: install_end_to_end.sh BUILD_FOLDER spaced-prefix|plain-prefix
set -euo pipefail

build=$1
case_name=$2
app=""
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
e2e_init install

sampler_pid=""
opener_pid=""
e2e_extra_cleanup() {
  if [ -n "$app_pid" ]; then kill -9 "$app_pid" 2>/dev/null || true; fi
  app_pid=""
  if [ -n "$sampler_pid" ]; then kill "$sampler_pid" 2>/dev/null || true; fi
  if [ -n "$opener_pid" ]; then kill "$opener_pid" 2>/dev/null || true; fi
}

export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
# As Debian's ~/.profile does at login once the folder exists.
export PATH="$HOME/.local/bin:$PATH"
mkdir -p "$HOME"
case "$case_name" in
  plain-prefix) prefix="$HOME/.local/opt/quillmere" folder_words='~/.local/opt/quillmere' ;;
  spaced-prefix) prefix="$HOME/.local/opt/Quillmere programs" folder_words='~/".local/opt/Quillmere programs"' ;;
  *) fail "unknown case $case_name" ;;
esac

# Another file manager, the first folder handler of the desktop's MIME cache:
# the tools fall back on it when they cannot read the default's entry.
printf '#!/bin/sh\necho "$*" >>"%s"\n' "$work/other-opened" >"$work/other-files.sh"
chmod +x "$work/other-files.sh"
printf '[Desktop Entry]\nType=Application\nName=Other Files\nExec=%s %%U\nMimeType=inode/directory;\n' \
  "$work/other-files.sh" >"$e2e_data/applications/other-files.desktop"
printf '[MIME Cache]\ninode/directory=other-files.desktop;\n' >"$e2e_data/applications/mimeinfo.cache"

# The README's steps for one user (every block of its Installing section but
# the one for the whole machine), run where `build` is this build.
awk '/^## /{ inside = ($0 == "## Installing") } inside && /^```/{ block = !block; next } inside && block' \
  "$here/../../README.md" | grep -v '^sudo ' | sed "s|~/\.local/opt/quillmere|$folder_words|g" >"$work/steps.sh" || true
grep -q 'cmake --install build' "$work/steps.sh" || fail "the README has no install steps: $(cat "$work/steps.sh")"
grep -qx 'xdg-mime default quillmere.desktop inode/directory' "$work/steps.sh" ||
  fail "the README's steps do not make it the folder handler"
mkdir -p "$work/clone"
ln -s "$build" "$work/clone/build"
(cd "$work/clone" && bash -euo pipefail "$work/steps.sh") >"$work/install.log" 2>&1 ||
  fail "the README's steps failed: $(tail -n 5 "$work/install.log")"

for part in bin/quillmere-native bin/quillmere lib/quillmere/quillmere-html-renderer lib/quillmere/quillmere-pdf.so \
  lib/quillmere/quillmere-svg.so lib/quillmere/quillmere-transfer.so share/applications/quillmere.desktop \
  share/icons/hicolor/scalable/apps/quillmere.svg; do
  [ -s "$prefix/$part" ] || fail "the install has no $part"
done
[ -x "$prefix/lib/quillmere/quillmere-html-renderer" ] || fail "the installed renderer cannot be run"
[ -x "$prefix/bin/quillmere" ] || fail "the installed launcher cannot be run"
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
exec_lines=$(grep -E '^(Try)?Exec=' "$entry" | tr '\n' ' ')
if [ "$case_name" = spaced-prefix ]; then
  [ "$exec_lines" = "TryExec=quillmere Exec=quillmere %f " ] || fail "the entry does not start the launcher: $exec_lines"
else
  [ "$exec_lines" = "Exec=$prefix/bin/quillmere-native %f " ] || fail "the entry's Exec is $exec_lines"
fi

# The default sticks beside the other file manager.
[ "$(xdg-mime query default inode/directory)" = quillmere.desktop ] ||
  fail "xdg-mime's folder handler is $(xdg-mime query default inode/directory)"
gio mime inode/directory >"$work/gio-mime.txt" 2>&1 || true
grep -qF "Default application for “inode/directory”: quillmere.desktop" "$work/gio-mime.txt" ||
  fail "GIO's folder handler: $(tr '\n' ' ' <"$work/gio-mime.txt")"
grep -qF "other-files.desktop" "$work/gio-mime.txt" ||
  fail "GIO does not see the other file manager: $(tr '\n' ' ' <"$work/gio-mime.txt")"

# Waits (at most 60 s) for a window titled TITLE; sets wid and app_pid and
# checks that the window is the installed program's.
wait_for_installed_window() {
  wid=""
  for _ in $(seq 1 600); do
    wid=$(xdotool search --name "^$1\$" 2>/dev/null || true)
    wid=${wid##*$'\n'}
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || fail "the installed program showed no window titled $1: $(cat "$work/opener.err" 2>/dev/null)"
  app_pid=$(xdotool getwindowpid "$wid")
  [ "$(readlink "/proc/$app_pid/exe")" = "$prefix/bin/quillmere-native" ] ||
    fail "the window is not the installed program's: $(readlink "/proc/$app_pid/exe")"
}

# Asks the installed program to end and waits (at most 30 s) until it has.
end_installed_program() {
  kill -TERM "$app_pid"
  for _ in $(seq 1 300); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app_pid" 2>/dev/null; then fail "the installed program did not end on SIGTERM"; fi
  app_pid=""
}

start_display 1280x900
# GIO opens a folder with the folder handler.
mkdir -p "$work/opened-by-gio"
gio open "$work/opened-by-gio" >"$work/opener.out" 2>"$work/opener.err" || fail "gio open failed: $(cat "$work/opener.err")"
wait_for_installed_window opened-by-gio
end_installed_program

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

# The programs running are sampled while the window works (the renderer runs
# for over a second: WebKit's processes start with it); only the window's own
# are looked at afterwards (other tests may run programs of the build tree).
while :; do
  ps -eo pid=,ppid=,args=
  echo --
  sleep 0.2
done >"$work/ps-all.log" 2>/dev/null &
sampler_pid=$!
# xdg-open, as a desktop without GIO opens a folder (it waits for the program).
xdg-open "$folder" >"$work/opener.out" 2>"$work/opener.err" &
opener_pid=$!
wait_for_installed_window pages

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

end_installed_program
[ ! -e "$work/other-opened" ] || fail "the other file manager was started: $(cat "$work/other-opened")"
echo "PASS: install $case_name"
