#!/usr/bin/env bash
# The system dialogs in a real window on a private Xvfb, opened by their keys
# and closed by their buttons or Escape; what the window shows is read back
# from its screenshots (read_words.py).
# Usage: system_dialogs_end_to_end.sh PROGRAM CASE [SHOTS_FOLDER]
#   about              F1 shows the version and Check for Updates; OK closes it
#   connect-to-server  Ctrl+K shows Connect to Server; Escape closes it
#   view-options       Ctrl+J shows the General, View and Search pages; Cancel closes it
#   view-options-apply Apply shows hidden files with the dialog open; a box ticked then
#                      Cancel changes nothing; OK hides the status bar and closes; both
#                      choices are in the settings after the program ends
#   about-update       from a local HTTPS server (its own certificate): Check for Updates
#                      finds 1.2.33, and Install Now of an archive that a test key signed
#                      (not the key built in) fails and unpacks nothing
# With SHOTS_FOLDER the screenshots are kept there.
set -euo pipefail

app=$1
case_name=$2
shots=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$(dirname "$0")/e2e_lib.sh"
e2e_init system-dialogs

e2e_on_failure() {
  if [ -n "$shots" ]; then cp "$work"/*.png "$shots"/ 2>/dev/null || true; fi
}

# The words of the whole window in shot NAME, one "CX CY TEXT" a line.
words() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  python3 "$here/read_words.py" "$work/$1.png" "$X" "$Y" "$WIDTH" "$HEIGHT"
}

# The words of shot NAME joined into one line, in reading order.
text_of() {
  words "$1" | cut -d' ' -f3- | tr '\n' ' '
}

# Shoots until the window shows TEXT (a line's words joined), at most ~10 s.
wait_for_text() {
  local name=$1 text=$2
  for _ in $(seq 1 15); do
    shot "$name" 0.5
    if text_of "$name" | grep -qF -- "$text"; then return 0; fi
  done
  return 1
}

# Shoots until TEXT is gone from the window, at most ~10 s.
wait_for_no_text() {
  local name=$1 text=$2
  for _ in $(seq 1 15); do
    shot "$name" 0.5
    if ! text_of "$name" | grep -qF -- "$text"; then return 0; fi
  done
  return 1
}

# The centre of the last word WORD the window shows, as "X Y" (shot NAME,
# taken again until the word is read, at most ~10 s).
word_at() {
  local found
  for _ in $(seq 1 15); do
    shot "$1" 0.5
    found=$(words "$1" | awk -v w="$2" '$3 == w { x = $1; y = $2 } END { if (x != "") print x, y }')
    if [ -n "$found" ]; then
      echo "$found"
      return 0
    fi
  done
}

# Presses the word WORD that the window shows (shot NAME).
press_word() {
  local at_x at_y
  read -r at_x at_y <<<"$(word_at "$1" "$2")"
  [ -n "${at_x:-}" ] || fail "no \"$2\" to press in $1"
  press_at "$at_x" "$at_y"
}

# The words of a region of shot NAME, placed from the window's top left
# (X Y W H), as one line: reading a small part is quicker than the window.
# The window's geometry is the one start_program read.
region_text() {
  python3 "$here/read_words.py" "$work/$1.png" $((X + $2)) $((Y + $3)) "$4" "$5" | cut -d' ' -f3- | tr '\n' ' '
}
dialog_text() { region_text "$1" $((WIDTH / 2 - 350)) $((HEIGHT / 2 - 260)) 700 520; }
list_text() { region_text "$1" 300 40 900 200; }
status_bar_text() { region_text "$1" 0 $((HEIGHT - 40)) 600 40; }

# Shoots until the reader FUNCTION finds (or, with "no", no longer finds)
# TEXT on the shot NAME, at most ~15 tries.
wait_for_region() {
  local reader=$1 name=$2 text=$3 absent=${4:-}
  for _ in $(seq 1 15); do
    shot "$name" 0.4
    if "$reader" "$name" | grep -qF -- "$text"; then
      [ -n "$absent" ] || return 0
    elif [ -n "$absent" ]; then
      return 0
    fi
  done
  return 1
}

# The centre of the word WORD in the dialog's region of shot NAME, as "X Y".
dialog_word_at() {
  python3 "$here/read_words.py" "$work/$1.png" $((X + WIDTH / 2 - 350)) $((Y + HEIGHT / 2 - 260)) 700 520 |
    awk -v w="$2" '$3 == w { print $1, $2; exit }'
}

# The pointer goes out of the way after a press, so no hovered button is
# drawn darker on the next shot.
park_pointer() { xdotool mousemove $((X + WIDTH - 60)) $((Y + HEIGHT - 80)); }

# Presses the button of View Options' lowest row, counted from the left
# (1 OK, 2 Cancel, 3 Apply), found by its box beside the word "Cancel" on
# shot NAME (the reader does not always make out "OK" on a tinted button);
# the row is found once, as the dialog opens at the same place each time.
dialog_buttons=""
press_dialog_button() {
  local at_x at_y found
  if [ -z "$dialog_buttons" ]; then
    read -r at_x at_y <<<"$(dialog_word_at "$1" Cancel)"
    [ -n "${at_x:-}" ] || fail "no Cancel button on $1"
    dialog_buttons=$(python3 "$here/find_buttons.py" "$work/$1.png" $((at_x - 250)) $((at_y - 25)) 500 50 40 |
      sort -k1,1n)
  fi
  found=$(sed -n "$2p" <<<"$dialog_buttons")
  [ -n "$found" ] || fail "no button $2 in the row of Cancel on $1: $dialog_buttons"
  read -r at_x at_y _ <<<"$found"
  press_at "$at_x" "$at_y"
  park_pointer
}

# Presses the dialog's word WORD on shot NAME.
press_dialog_word() {
  local at_x at_y
  read -r at_x at_y <<<"$(dialog_word_at "$1" "$2")"
  [ -n "${at_x:-}" ] || fail "no \"$2\" to press in $1"
  press_at "$at_x" "$at_y"
  park_pointer
}

start_program() {
  start_app_window --theme "${THEME:-light}" "$work/folder"
  sleep 1.5
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
  eval "$(xdotool getwindowgeometry --shell "$wid")"
}

# A local HTTPS server of the update files: a certificate made here, the
# ZIP and the manifest of version 1.2.33 signed by a key made here. The
# settings point the program at it.
serve_update() {
  local www="$work/update-server/www" server="$work/update-server"
  mkdir -p "$www/downloads" "$server/bundle/bin"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=127.0.0.1 \
    -addext subjectAltName=IP:127.0.0.1 -keyout "$server/key.pem" -out "$server/cert.pem" >/dev/null 2>&1 ||
    fail "openssl could not make the certificate"
  openssl genpkey -algorithm ed25519 -out "$server/signing.pem" 2>/dev/null || fail "openssl could not make the key"
  echo "new program" >"$server/bundle/bin/unpacked-marker"
  (cd "$server/bundle" && bsdtar --format zip -cf "$www/downloads/quillmere-1.2.33.zip" bin)
  local sha signature
  sha=$(sha256sum "$www/downloads/quillmere-1.2.33.zip" | cut -d' ' -f1)
  printf 'quillmere-update-v1\n1.2.33\n%s\n' "$sha" >"$server/message"
  signature=$(openssl pkeyutl -sign -inkey "$server/signing.pem" -rawin -in "$server/message" | base64 -w0)
  python3 - "$www" "$server/cert.pem" "$server/key.pem" "$server/port" <<'PY' &
import http.server, os, ssl, sys
root, cert, key, port_file = sys.argv[1:5]
class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k):
        super().__init__(*a, directory=root, **k)
    def log_message(self, *a):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_port))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
PY
  server_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$server/port" ] && break
    sleep 0.1
  done
  [ -s "$server/port" ] || fail "the update server did not start"
  local origin="https://127.0.0.1:$(cat "$server/port")"
  printf '{"version": "1.2.33", "url": "%s/downloads/quillmere-1.2.33.zip", "sha256": "%s", "signature": "%s"}\n' \
    "$origin" "$sha" "$signature" >"$www/downloads/latest.json"
  mkdir -p "$XDG_CONFIG_HOME/quillmere"
  printf 'quillmere-settings 1\nnative_update_host=%s\nnative_update_certificate=%s\n' "$origin" "$server/cert.pem" \
    >"$XDG_CONFIG_HOME/quillmere/settings"
}

server_pid=""
e2e_extra_cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
}

start_display 1920x1200
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME" "$work/folder"
echo "notes" >"$work/folder/notes.txt"
if [ "$case_name" = about-update ]; then serve_update; fi
start_program

case "$case_name" in
  about)
    keys F1
    wait_for_text about "Version" || fail "About did not show the version"
    text_of about | grep -qF "Check for Updates" || fail "About has no Check for Updates button"
    read -r ok_x ok_y <<<"$(word_at about OK)"
    [ -n "${ok_x:-}" ] || fail "About's OK button was not found"
    press_at "$ok_x" "$ok_y"
    wait_for_no_text closed "Check for Updates" || fail "OK did not close About"
    ;;
  connect-to-server)
    keys ctrl+k
    wait_for_text connect "Connect to Server" || fail "Ctrl+K did not open Connect to Server"
    key Escape
    wait_for_no_text closed "Choose a server" || fail "Escape did not close Connect to Server"
    ;;
  view-options)
    keys ctrl+j
    # "Search" is in the window's own search box too: wait for the dialog's
    # General page, then look for its Search page beside it.
    wait_for_text options "General" || fail "Ctrl+J did not open View Options (no General page)"
    text_of options | grep -qF "Search" || fail "View Options has no Search page"
    read -r cancel_x cancel_y <<<"$(word_at options Cancel)"
    [ -n "${cancel_x:-}" ] || fail "View Options' Cancel button was not found"
    press_at "$cancel_x" "$cancel_y"
    wait_for_no_text closed "General" || fail "Cancel did not close View Options"
    ;;
  view-options-apply)
    echo "hidden" >"$work/folder/.secret-notes"
    keys ctrl+j
    wait_for_region dialog_text options "Show hidden files" || fail "Ctrl+J did not open View Options' View page"
    press_dialog_word options hidden
    press_dialog_button options 3
    wait_for_region list_text applied "secret" || fail "Apply did not show the hidden file"
    dialog_text applied | grep -qF "Advanced settings" || fail "Apply closed View Options"
    # A change then Cancel: the status bar stays.
    press_dialog_word applied status
    press_dialog_button applied 2
    wait_for_region dialog_text cancelled "Advanced settings" no || fail "Cancel did not close View Options"
    status_bar_text cancelled | grep -q "items" || fail "Cancel hid the status bar: $(status_bar_text cancelled)"
    list_text cancelled | grep -qF "secret" || fail "Cancel undid what Apply had applied"
    # The same change then OK: the status bar goes.
    keys ctrl+j
    wait_for_region dialog_text again "Show status bar" || fail "Ctrl+J did not open View Options again"
    press_dialog_word again status
    press_dialog_button again 1
    wait_for_region status_bar_text closed "items" no || fail "OK left the status bar shown"
    dialog_text closed | grep -qF "Advanced settings" && fail "OK did not close View Options"
    close_app
    settings=$(grep '^native_folder_options_view=' "$XDG_CONFIG_HOME/quillmere/settings" || true)
    case "$settings" in *show-hidden=true*show-status-bar=false*) ;; *) fail "the settings hold: $settings" ;; esac
    echo "PASS: $case_name"
    exit 0
    ;;
  about-update)
    keys F1
    wait_for_text about "Check for Updates" || fail "About has no Check for Updates button"
    # The hourly check may have found the update already; a press asks again.
    press_word about Check
    if [ -n "${QUILLMERE_BUILT_IN_UPDATE_KEY:-}" ]; then
      # A build with a key of its own refuses the test key's manifest at once.
      wait_for_text refused "Update check failed" || fail "the manifest of another key was not refused"
    else
      wait_for_text available "1.2.33 is available" || fail "About did not show the update: $(text_of available)"
      press_word available Install
      wait_for_text failed "Update failed" || fail "Install Now did not fail: $(text_of failed)"
      if find "$XDG_CACHE_HOME" -name unpacked-marker 2>/dev/null | grep -q .; then
        fail "the unsigned archive was unpacked"
      fi
    fi
    ;;
  *) fail "unknown case $case_name" ;;
esac
close_app
echo "PASS: $case_name"
