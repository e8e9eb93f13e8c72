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
#   webdav-connect     Connect to Server to a WebDAV server (rclone on 127.0.0.1 with a
#                      password) through GIO and gvfs in a private D-Bus session with
#                      the desktop's keyring (gnome-keyring, unlocked): the address, the
#                      user name and the password typed into the dialogs with "Remember
#                      my credentials" ticked, the share then mounted and listed on the
#                      Network page (where the window started); Disconnect Server offers
#                      it and unmounts it; the keyring holds the password (secret-tool),
#                      and Connect to Server to the same address connects again without
#                      asking; afterwards the password is in no file of HOME but the
#                      keyring's (encrypted), no argument list (ps, sampled while it
#                      ran) and no log
#   disconnect         a FUSE share (rclone mount) is listed by Disconnect Server; OK
#                      unmounts it
#   webdav-share-row   a WebDAV share mounted through GIO (gio mount, the password on
#                      its input) in the same kind of session, with gvfs's FUSE folder: on
#                      the Network page its row's Delete and Shift+Delete are refused in
#                      words; a file inside it goes to the home Trash with its record;
#                      the row's context menu offers Disconnect Server and no Cut,
#                      Rename or Move to Trash, and that Disconnect unmounts it; every
#                      other file is still on the server
#   about-update       from a local HTTPS server (its own certificate): Check for Updates
#                      finds 1.2.33; a build without a key of its own has Install Now
#                      disabled and fetches nothing
# With SHOTS_FOLDER the screenshots are kept there.
set -euo pipefail

app=$1
case_name=$2
shots=${3:-}
here=$(cd "$(dirname "$0")" && pwd)

# The WebDAV case runs itself again in a private D-Bus session, where gio
# starts gvfs with HOME and XDG_RUNTIME_DIR under a folder of its own; the
# password is made here, kept in a file outside HOME, and after the run the
# session's log and everything under the folder are searched for it.
if [ "$case_name" = webdav-connect ] || [ "$case_name" = webdav-share-row ] || [ "$case_name" = disconnect ]; then
  [ -w /dev/fuse ] || { echo "FAIL: FUSE is not usable here (/dev/fuse cannot be written)" >&2; exit 1; }
fi
if { [ "$case_name" = webdav-connect ] || [ "$case_name" = webdav-share-row ]; } && [ -z "${QUILLMERE_E2E_SESSION:-}" ]; then
  session=$(mktemp -d /tmp/quillmere-webdav-XXXXXX)
  mkdir -p "$session/home" "$session/run"
  chmod 700 "$session/run"
  head -c 18 /dev/urandom | base64 | tr -d '/+=' >"$session/secret"
  status=0
  HOME="$session/home" XDG_RUNTIME_DIR="$session/run" QUILLMERE_E2E_SESSION="$session" QUILLMERE_E2E_BUS=1 \
    timeout 270 dbus-run-session -- "$0" "$@" 2>"$session/session.log" || status=$?
  if [ "$status" -eq 0 ] && grep -rlF -f "$session/secret" --exclude=secret "$session" 2>/dev/null | grep -q .; then
    echo "FAIL: the password is in $(grep -rlF -f "$session/secret" --exclude=secret "$session" | tr '\n' ' ')" >&2
    status=1
  fi
  # The session's log, the case's own lines first (never a line that holds the password).
  grep -vF -f "$session/secret" "$session/session.log" | grep -E '^(PASS|FAIL|note)' >&2 || true
  if [ "$status" -ne 0 ]; then grep -vF -f "$session/secret" "$session/session.log" | tail -n 30 >&2 || true; fi
  fusermount -u "$session/run/gvfs" 2>/dev/null || true
  rm -rf "$session"
  exit "$status"
fi

source "$(dirname "$0")/e2e_lib.sh"
e2e_init system-dialogs "${QUILLMERE_E2E_SESSION:-/tmp}"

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

# Shoots until the window shows TEXT (a line's words joined), at most ~40 s.
wait_for_text() {
  local name=$1 text=$2
  for _ in $(seq 1 60); do
    shot "$name" 0.5
    if text_of "$name" | grep -qF -- "$text"; then return 0; fi
  done
  return 1
}

# Shoots until TEXT is gone from the window, at most ~40 s.
wait_for_no_text() {
  local name=$1 text=$2
  for _ in $(seq 1 60); do
    shot "$name" 0.5
    if ! text_of "$name" | grep -qF -- "$text"; then return 0; fi
  done
  return 1
}

# The centre of the last word WORD the window shows, as "X Y" (shot NAME,
# taken again until the word is read, at most ~40 s).
word_at() {
  local found
  for _ in $(seq 1 60); do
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
first_rows_text() { region_text "$1" 300 105 500 70; }
status_bar_text() { region_text "$1" 0 $((HEIGHT - 40)) 600 40; }
status_line_text() { region_text "$1" 0 $((HEIGHT - 40)) "$WIDTH" 40; }

# Shoots until the reader FUNCTION finds (or, with "no", no longer finds)
# TEXT on the shot NAME, at most ~15 tries.
wait_for_region() {
  local reader=$1 name=$2 text=$3 absent=${4:-}
  for _ in $(seq 1 60); do
    shot "$name" 0.4
    if "$reader" "$name" | grep -qF -- "$text"; then
      [ -n "$absent" ] || return 0
    elif [ -n "$absent" ]; then
      return 0
    fi
  done
  return 1
}

# The centre of the first word WORD in a region of shot NAME (placed as
# for region_text), as "X Y"; in the dialog's region by default.
region_word_at() {
  python3 "$here/read_words.py" "$work/$1.png" $((X + $3)) $((Y + $4)) "$5" "$6" |
    awk -v w="$2" '$3 == w { print $1, $2; exit }'
}
dialog_word_at() { region_word_at "$1" "$2" $((WIDTH / 2 - 350)) $((HEIGHT / 2 - 260)) 700 520; }

# Takes shots NAME until WORD is read in the region X Y W H (window points);
# sets at_x and at_y to where it stands, or leaves them empty.
wait_for_region_word() {
  local name=$1 word=$2
  shift 2
  at_x=""
  at_y=""
  # A deadline, not a count of shots: on a loaded machine each reading takes longer.
  local deadline=$((SECONDS + 90))
  while [ "$SECONDS" -lt "$deadline" ]; do
    shot "$name" 0.4
    read -r at_x at_y <<<"$(region_word_at "$name" "$word" "$@")"
    [ -z "${at_x:-}" ] || return 0
  done
}

# The file list's part of shot NAME: right of the navigation pane, above the
# status bar and any toast.
list_text() { region_text "$1" 250 90 $((WIDTH - 250)) $((HEIGHT - 260)); }

# Opens Disconnect Server: the command has no key, so the command bar's
# "More commands" button (the three dots right of Filter) opens the menu that holds it.
open_disconnect_server() {
  wait_for_region_word bar Filter 0 0 900 90
  [ -n "${at_x:-}" ] || fail "no Filter in the command bar"
  press_at $((at_x + 59)) "$at_y"
  park_pointer
  # Over the Network page's text the reader may take the "Di" for other
  # letters: a lower-case letter before "connect" is enough ("Connect to
  # Server..." has none).
  at_x=""
  local deadline=$((SECONDS + 90))
  while [ "$SECONDS" -lt "$deadline" ]; do
    shot menu 0.4
    read -r at_x at_y <<<"$(python3 "$here/read_words.py" "$work/menu.png" "$X" $((Y + 40)) 1000 600 |
      awk '$3 ~ /[a-z]connect$/ { print $1, $2; exit }')"
    [ -z "${at_x:-}" ] || break
  done
  [ -n "${at_x:-}" ] || fail "the See more menu has no Disconnect Server: $(region_text menu 0 40 1000 600)"
  press_at "$at_x" "$at_y"
  park_pointer
}

# The pointer goes out of the way after a press, so no hovered button is
# drawn darker on the next shot.
park_pointer() { xdotool mousemove $((X + WIDTH - 60)) $((Y + HEIGHT - 80)); }

# The buttons of the dialog's lowest row on shot NAME, found by their boxes
# (the reader does not always make out a word on a tinted button), one
# "CX CY W H" line each from the left; nothing when no dialog is open.
dialog_buttons() {
  python3 "$here/find_buttons.py" "$work/$1.png" $((X + WIDTH / 2 - 350)) $((Y + HEIGHT / 2 - 260)) 700 520 40 |
    sort -k2,2n -k1,1n | awk '{ row[NR] = $0; y[NR] = $2 } END { for (i = 1; i <= NR; i++) if (y[NR] - y[i] <= 3) print row[i] }'
}

# Presses button N of the lines that dialog_buttons gave.
press_button_line() {
  local found at_x at_y
  found=$(sed -n "$2p" <<<"$1")
  [ -n "$found" ] || fail "no button $2 in: $1"
  read -r at_x at_y _ <<<"$found"
  press_at "$at_x" "$at_y"
  park_pointer
}

# Presses button N of the dialog's lowest row on shot NAME (View Options:
# 1 OK, 2 Cancel, 3 Apply).
press_dialog_button() {
  local buttons
  buttons=$(dialog_buttons "$1")
  [ -n "$buttons" ] || fail "no dialog buttons on $1"
  press_button_line "$buttons" "$2"
}

# Shoots (NAME) until the dialog's buttons are gone, at most ~15 tries.
wait_for_dialog_gone() {
  for _ in $(seq 1 60); do
    shot "$1" 0.4
    [ -n "$(dialog_buttons "$1")" ] || return 0
  done
  return 1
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
  start_app_window --theme "${THEME:-light}" ${start_location:+"$start_location"} "$work/folder"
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
  for _ in $(seq 1 600); do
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

# A WebDAV server of $work/share on a free port of 127.0.0.1 for the user
# "tester" with the session's password; sets dav_port.
serve_webdav() {
  mkdir -p "$work/share"
  echo "shared words" >"$work/share/hello.txt"
  serve_webdav_folder "$work/share" "$QUILLMERE_E2E_SESSION/secret"
  server_pid=$dav_pid
}

# Opens Connect to Server (shot NAME) and types the WebDAV server's address
# into its Folder field.
type_server_address() {
  keys ctrl+k
  wait_for_region dialog_text "$1" "Folder" || fail "Ctrl+K did not open Connect to Server"
  read -r at_x at_y <<<"$(dialog_word_at "$1" Folder)"
  [ -n "${at_x:-}" ] || fail "no Folder field in Connect to Server"
  press_at $((at_x + 200)) "$at_y"
  type_text "webdav://127.0.0.1:$dav_port/"
}

server_pid=""
keyring_pid=""
mounted=""
e2e_extra_cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  if [ -n "$keyring_pid" ]; then kill "$keyring_pid" 2>/dev/null || true; fi
  if [ -n "$mounted" ]; then fusermount -u "$mounted" 2>/dev/null || umount "$mounted" 2>/dev/null || true; fi
  if [ -n "${sampler_pid:-}" ]; then kill "$sampler_pid" 2>/dev/null || true; fi
}

start_display 1920x1200
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME" "$work/folder"
echo "notes" >"$work/folder/notes.txt"
if [ "$case_name" = about-update ]; then serve_update; fi
start_location=""
if [ "$case_name" = webdav-connect ] || [ "$case_name" = webdav-share-row ]; then
  start_keyring
  serve_webdav
  start_location=--network
fi
if [ "$case_name" = webdav-share-row ]; then
  mkdir -p "$work/share/docs/deep"
  echo "deep words" >"$work/share/docs/deep/inner.txt"
  served_before=$(tree_of "$work/share")
  # The password goes in on gio's input, never as an argument.
  { echo tester; cat "$QUILLMERE_E2E_SESSION/secret"; } | gio mount -- "dav://127.0.0.1:$dav_port/" >"$work/gio.log" 2>&1 ||
    fail "gio could not mount the share: $(grep -vF -f "$QUILLMERE_E2E_SESSION/secret" "$work/gio.log" | tail -n 3)"
  share=$(find "$XDG_RUNTIME_DIR/gvfs" -maxdepth 1 -name "dav:host=127.0.0.1,port=$dav_port*" | head -n1)
  [ -n "$share" ] || fail "no gvfs share under $XDG_RUNTIME_DIR/gvfs: $(ls "$XDG_RUNTIME_DIR/gvfs" 2>&1)"
fi
if [ "$case_name" = disconnect ]; then
  # A FUSE share of the type rclone mounts: a network volume in the mount table.
  mkdir -p "$work/served" "$work/farshare"
  echo "served" >"$work/served/far.txt"
  rclone mount "$work/served" "$work/farshare" --config /dev/null >"$work/rclone.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 600); do
    [ -e "$work/farshare/far.txt" ] && break
    sleep 0.1
  done
  [ -e "$work/farshare/far.txt" ] || fail "rclone mount did not mount: $(cat "$work/rclone.log")"
  mounted="$work/farshare"
fi
start_program

case "$case_name" in
  about)
    keys F1
    wait_for_text about "Version" || fail "About did not show the version"
    text_of about | grep -qF "Check for Updates" || fail "About has no Check for Updates button"
    # About opens with the keyboard on OK, whose focus ring hides the word
    # from the reader: Shift+Tab takes the focus back to Check for Updates.
    key shift+Tab
    shot about 0.5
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
    # The dialog opens at the same place each time: its boxes and buttons are
    # read once, and later shots only tell by its buttons whether it is open.
    echo "hidden" >"$work/folder/.secret-notes"
    keys ctrl+j
    hidden_at="" status_at=""
    for _ in $(seq 1 60); do
      shot options 0.4
      hidden_at=$(dialog_word_at options hidden)
      status_at=$(dialog_word_at options status)
      [ -z "$hidden_at" ] || [ -z "$status_at" ] || break
    done
    [ -n "$hidden_at" ] && [ -n "$status_at" ] || fail "Ctrl+J did not open View Options' View page: $(dialog_text options)"
    buttons=$(dialog_buttons options)
    [ "$(wc -l <<<"$buttons")" -eq 3 ] || fail "View Options' buttons are not three: $buttons"
    press_at $hidden_at
    press_button_line "$buttons" 3
    for _ in $(seq 1 60); do
      shot applied 0.4
      case "$(first_rows_text applied)" in *[Ss]ecret*) break ;; esac
    done
    first_rows_text applied | grep -qiF "secret" || fail "Apply did not show the hidden file"
    [ -n "$(dialog_buttons applied)" ] || fail "Apply closed View Options"
    # A change then Cancel: the status bar stays.
    press_at $status_at
    press_button_line "$buttons" 2
    wait_for_dialog_gone cancelled || fail "Cancel did not close View Options"
    status_bar_text cancelled | grep -q "items" || fail "Cancel hid the status bar: $(status_bar_text cancelled)"
    first_rows_text cancelled | grep -qiF "secret" || fail "Cancel undid what Apply had applied"
    # The same change then OK: the status bar goes.
    keys ctrl+j
    for _ in $(seq 1 60); do
      shot again 0.4
      [ -z "$(dialog_buttons again)" ] || break
    done
    [ -n "$(dialog_buttons again)" ] || fail "Ctrl+J did not open View Options again"
    press_at $status_at
    press_button_line "$buttons" 1
    wait_for_dialog_gone closed || fail "OK did not close View Options"
    wait_for_region status_bar_text closed "items" no || fail "OK left the status bar shown"
    close_app
    settings=$(grep '^native_folder_options_view=' "$XDG_CONFIG_HOME/quillmere/settings" || true)
    case "$settings" in *show-hidden=true*show-status-bar=false*) ;; *) fail "the settings hold: $settings" ;; esac
    echo "PASS: $case_name"
    exit 0
    ;;
  webdav-connect)
    # ps is sampled while the dialogs and gio run.
    while :; do
      ps -eo args
      sleep 0.2
    done >"$work/ps.log" 2>/dev/null &
    sampler_pid=$!
    type_server_address connect
    press_dialog_word connect different
    wait_for_region dialog_text typed "127.0.0.1" || fail "the address was not typed: $(dialog_text typed)"
    press_dialog_button typed 1
    wait_for_region dialog_text credentials "Password" || fail "no Network Credentials after Finish: $(dialog_text credentials)"
    # The dialog opens with the keyboard in its User name field, whose focus
    # ring can hide the label from the reader: the name is typed straight in.
    type_text tester
    read -r at_x at_y <<<"$(dialog_word_at credentials Password)"
    [ -n "${at_x:-}" ] || fail "no Password field"
    press_at $((at_x + 200)) "$at_y"
    # From a file: an argument would show the password to ps.
    xdotool type --window "$(window_id)" --delay 40 --file - <"$QUILLMERE_E2E_SESSION/secret"
    sleep "$e2e_pause"
    shot typed-password 0.3
    # "Remember my credentials", pressed again only when its box has shown no
    # tick for a while (a press on a loaded machine can be lost).
    read -r remember_x remember_y <<<"$(dialog_word_at typed-password Remember)"
    [ -n "${remember_x:-}" ] || fail "no Remember my credentials box: $(dialog_text typed-password)"
    ticked=""
    for _ in 1 2 3; do
      press_at "$remember_x" "$remember_y"
      park_pointer
      for _ in 1 2 3 4 5; do
        shot ticked 0.4
        # The tick is blue; the empty box white and grey.
        if [ "$(convert "$work/ticked.png" -crop "32x24+$((remember_x - 64))+$((remember_y - 12))" +repage \
          -fx '(b-r)>0.3' -format '%[fx:mean>0.05]' info:)" = 1 ]; then
          ticked=yes
          break 2
        fi
      done
    done
    [ -n "$ticked" ] || fail "Remember my credentials was not ticked"
    press_dialog_button ticked 1
    wait_for_region status_bar_text connected "Connected to" || fail "no connection: $(text_of connected)"
    kill "$sampler_pid" 2>/dev/null || true
    sampler_pid=""
    share=$(find "$XDG_RUNTIME_DIR/gvfs" -maxdepth 1 -name "dav:host=127.0.0.1,port=$dav_port*" | head -n1)
    [ -n "$share" ] || fail "no gvfs share under $XDG_RUNTIME_DIR/gvfs: $(ls "$XDG_RUNTIME_DIR/gvfs" 2>&1)"
    [ "$(cat "$share/hello.txt")" = "shared words" ] || fail "the share does not hold the server's file"
    if grep -qF -f "$QUILLMERE_E2E_SESSION/secret" "$work/ps.log"; then fail "an argument list held the password"; fi
    # GIO is asked on a job of its own; the page lists the share once it
    # answers, by GIO's name for it, which names the server's address.
    wait_for_region list_text network "127.0.0.1" || fail "the Network page does not list the share: $(list_text network)"
    # Inside, the share goes by that name too: the title, the tab and the
    # breadcrumbs never show gvfs's folder name ("dav:host=…").
    keys ctrl+l
    type_text "$share"
    keys Return
    for _ in $(seq 1 40); do
      title=$(xdotool getwindowname "$(window_id)" 2>/dev/null || true)
      case "$title" in *127.0.0.1*) break ;; esac
      sleep 0.25
    done
    case "$title" in *127.0.0.1*) ;; *) fail "the window inside the share is titled '$title'" ;; esac
    case "$title" in *dav:*) fail "the title shows gvfs's folder name: $title" ;; esac
    shot inside-share
    if region_text inside-share 0 0 "$WIDTH" 90 | grep -qF "dav:"; then
      fail "the tab or breadcrumbs show gvfs's folder name: $(region_text inside-share 0 0 "$WIDTH" 90)"
    fi
    open_disconnect_server
    wait_for_region dialog_text servers "127.0.0.1" || fail "Disconnect Server does not offer the share: $(dialog_text servers)"
    # Other network mounts of this machine may be listed too: the share is chosen.
    read -r at_x at_y <<<"$(python3 "$here/read_words.py" "$work/servers.png" $((X + WIDTH / 2 - 350)) \
      $((Y + HEIGHT / 2 - 260)) 700 520 | awk '$3 ~ /127\.0\.0\.1/ { print $1, $2; exit }')"
    [ -n "${at_x:-}" ] || fail "the share's row was not found: $(dialog_text servers)"
    press_at "$at_x" "$at_y"
    park_pointer
    press_dialog_button servers 1
    for _ in $(seq 1 40); do
      [ -e "$share" ] || break
      sleep 0.25
    done
    if [ -e "$share" ]; then
      gio mount -u -- "dav://127.0.0.1:$dav_port/" 2>/dev/null || true
      fail "OK left the share mounted: $(status_bar_text servers)"
    fi
    if gio mount -l 2>/dev/null | grep -qF "$dav_port"; then fail "gio still lists the share: $(gio mount -l 2>&1)"; fi
    wait_for_region status_bar_text done "disconnected" || fail "the status bar says $(status_bar_text done)"
    if status_bar_text done | grep -qF "dav:"; then fail "the status names gvfs's folder: $(status_bar_text done)"; fi
    wait_for_region list_text gone "127.0.0.1" no || fail "the Network page still lists the share: $(list_text gone)"
    # "Remember my credentials": the keyring holds the password (compared,
    # never printed), and the same address connects again without asking.
    [ "$(secret-tool lookup server 127.0.0.1 port "$dav_port" 2>/dev/null || true)" = "$(cat "$QUILLMERE_E2E_SESSION/secret")" ] ||
      fail "the keyring does not hold the password after Remember"
    type_server_address again
    wait_for_region dialog_text retyped "127.0.0.1" || fail "the address was not typed: $(dialog_text retyped)"
    press_dialog_button retyped 1
    wait_for_region status_bar_text reconnected "Connected to" ||
      fail "no connection from the keyring: $(text_of reconnected)"
    [ -e "$share/hello.txt" ] || fail "the second connection mounted no share"
    gio mount -u -- "dav://127.0.0.1:$dav_port/" 2>/dev/null || true
    ;;
  webdav-share-row)
    # GIO names the row by the server's address.
    wait_for_region list_text network "127.0.0.1" || fail "the Network page does not list the share: $(list_text network)"
    read -r row_x row_y <<<"$(python3 "$here/read_words.py" "$work/network.png" $((X + 250)) $((Y + 90)) \
      $((WIDTH - 250)) $((HEIGHT - 260)) | awk '$3 ~ /127\.0\.0\.1/ { print $1, $2; exit }')"
    [ -n "${row_x:-}" ] || fail "the share's row was not found: $(list_text network)"
    press_at "$row_x" "$row_y"
    park_pointer
    for delete_key in Delete shift+Delete; do
      keys "$delete_key"
      wait_for_region status_line_text refused "not an item" ||
        fail "$delete_key on the share's row was not refused: $(text_of refused)"
      [ -z "$(dialog_buttons refused)" ] || fail "$delete_key asked to delete the share: $(dialog_text refused)"
    done
    # An item inside the share is an item: Delete moves it into the home
    # Trash (a copy with its record, then removed from the server).
    keys Return
    wait_for_region list_text inside "hello" || fail "Enter did not open the share: $(list_text inside)"
    select_item hello
    keys Delete
    wait_for_region dialog_text confirm "Trash" || fail "Delete inside the share asked nothing: $(text_of confirm)"
    press_dialog_button confirm 1
    for _ in $(seq 1 40); do
      [ -e "$work/share/hello.txt" ] || break
      sleep 0.25
    done
    [ ! -e "$work/share/hello.txt" ] || fail "the item inside the share is still on the server"
    [ "$(cat "$XDG_DATA_HOME/Trash/files/hello.txt" 2>/dev/null)" = "shared words" ] ||
      fail "the item is not in the home Trash: $(ls -A "$XDG_DATA_HOME/Trash/files" 2>&1)"
    grep -qxF "Path=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$share/hello.txt")" \
      "$XDG_DATA_HOME/Trash/info/hello.txt.trashinfo" || fail "the item's record does not name its place in the share"
    served_before=$(grep -vF "./hello.txt " <<<"$served_before")
    # Back to Network by the navigation pane's row.
    wait_for_region_word pane Network 0 90 250 400
    [ -n "${at_x:-}" ] || fail "no Network in the navigation pane"
    press_at "$at_x" "$at_y"
    park_pointer
    wait_for_region list_text network "127.0.0.1" || fail "Network does not list the share again: $(list_text network)"
    press_at "$row_x" "$row_y"
    park_pointer
    # The row's context menu: Disconnect Server, nothing that takes the share away.
    xdotool mousemove "$row_x" "$row_y"
    sleep 0.3
    xdotool click 3
    at_x=""
    for _ in $(seq 1 10); do
      shot menu 0.5
      menu_words=$(python3 "$here/read_words.py" "$work/menu.png" "$row_x" "$((row_y - 40))" 500 700 | cut -d' ' -f3- | tr '\n' ' ')
      read -r at_x at_y <<<"$(python3 "$here/read_words.py" "$work/menu.png" "$row_x" "$((row_y - 40))" 500 700 |
        awk '$3 ~ /[a-z]connect$/ { print $1, $2; exit }')"
      [ -z "${at_x:-}" ] || break
    done
    [ -n "${at_x:-}" ] || fail "the share's context menu has no Disconnect Server: $menu_words"
    case "$menu_words" in *Copy*) ;; *) fail "the context menu was not read: $menu_words" ;; esac
    for absent in "Move to Trash" "Rename" "Cut"; do
      case "$menu_words" in *"$absent"*) fail "the share's context menu offers $absent: $menu_words" ;; esac
    done
    press_at "$at_x" "$at_y"
    park_pointer
    wait_for_region dialog_text servers "127.0.0.1" || fail "Disconnect Server does not offer the share: $(dialog_text servers)"
    press_dialog_button servers 1
    for _ in $(seq 1 40); do
      [ -e "$share" ] || break
      sleep 0.25
    done
    if [ -e "$share" ]; then
      gio mount -u -- "dav://127.0.0.1:$dav_port/" 2>/dev/null || true
      fail "Disconnect left the share mounted: $(status_bar_text servers)"
    fi
    [ "$(tree_of "$work/share")" = "$served_before" ] || fail "the server lost files: $(tree_of "$work/share")"
    [ "$(ls -A "$XDG_DATA_HOME/Trash/files")" = hello.txt ] ||
      fail "more went to the Trash: $(ls -A "$XDG_DATA_HOME/Trash/files")"
    ;;
  disconnect)
    open_disconnect_server
    wait_for_region dialog_text servers "farshare" || fail "Disconnect Server does not list the share: $(dialog_text servers)"
    press_dialog_word servers farshare
    press_dialog_button servers 1
    for _ in $(seq 1 40); do
      grep -qF " $work/farshare " /proc/mounts || break
      sleep 0.25
    done
    if grep -qF " $work/farshare " /proc/mounts; then fail "OK left the share mounted: $(status_bar_text servers)"; fi
    mounted=""
    wait_for_region status_bar_text done "farshare disconnected" || fail "the status bar says $(status_bar_text done)"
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
      # Without a key of its own the build installs nothing: Install Now is
      # disabled and a press on it fetches nothing.
      press_word available Install
      wait_for_text still "1.2.33 is available" || fail "Install Now started something: $(text_of still)"
      if find "$XDG_CACHE_HOME" -name download.zip -o -name unpacked-marker 2>/dev/null | grep -q .; then
        fail "the unsigned archive was fetched"
      fi
    fi
    ;;
  *) fail "unknown case $case_name" ;;
esac
close_app
echo "PASS: $case_name"
