# Steps every end-to-end script shares: a private Xvfb, a D-Bus session and
# XDG folders of the case's own, the program started and its window waited
# for, keys and clicks sent to it, polls for what it shows, everything
# cleaned up at the end. Source it after `set -euo pipefail`, with `app` set to the
# program, then call `e2e_init NAME [PARENT]`.
#
# A script may define `e2e_extra_cleanup` (run first at exit) and
# `e2e_on_failure` (run by `fail` before it exits). `e2e_pause` is the wait
# after each key and click (seconds, 0.3 unless set).

e2e_pause=${e2e_pause:-0.3}

# Every case runs in a D-Bus session of its own (the script runs itself again
# under dbus-run-session): nothing it starts on the bus meets the user's
# session or another case's, and the bus starts on demand only the services
# the case gives it (e2e_bus_services). A script that makes its session
# itself, with the desktop's services, sets QUILLMERE_E2E_BUS for it.
if [ -z "${QUILLMERE_E2E_BUS:-}" ]; then
  e2e_bus=$(mktemp -d /tmp/quillmere-bus-XXXXXX)
  mkdir "$e2e_bus/services"
  cat >"$e2e_bus/session.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=$e2e_bus</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$e2e_bus/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
  <limit name="service_start_timeout">120000</limit>
</busconfig>
EOF
  trap 'rm -rf "$e2e_bus"' EXIT
  e2e_status=0
  env -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS QUILLMERE_E2E_BUS="$e2e_bus" \
    dbus-run-session --config-file="$e2e_bus/session.conf" -- "$BASH" "$0" "$@" || e2e_status=$?
  exit "$e2e_status"
fi

# Lets the case's bus start the desktop's session services named (all of
# them without a name), as the desktop's own session bus would.
e2e_bus_services() {
  local services="${QUILLMERE_E2E_BUS:-}/services" name
  [ -d "$services" ] || return 0
  if [ $# -eq 0 ]; then
    ln -sf /usr/share/dbus-1/services/*.service "$services/"
  else
    for name in "$@"; do ln -sf "/usr/share/dbus-1/services/$name.service" "$services/"; done
  fi
}

# Makes the script's working folder ($work) under PARENT (/tmp unless given)
# and arranges the cleanup.
e2e_init() {
  work=$(mktemp -d "${2:-/tmp}/quillmere-$1-XXXXXX")
  xvfb_pid=""
  app_pid=""
  trap e2e_cleanup EXIT
  e2e_private_desktop
}

# The desktop a case sees is the one it makes: XDG data and configuration
# folders of its own (no application, default or association of the
# machine), holding only the system's MIME database, icon themes and settings
# schemas, read-only through links; no desktop named. A case adds its own
# desktop entries to $XDG_DATA_HOME/applications (or $e2e_data/applications).
e2e_private_desktop() {
  e2e_data="$work/xdg-data"
  mkdir -p "$e2e_data/applications" "$work/xdg-config"
  local shared
  for shared in mime icons glib-2.0; do
    if [ -e "/usr/share/$shared" ]; then ln -sfn "/usr/share/$shared" "$e2e_data/$shared"; fi
  done
  export XDG_DATA_DIRS="$e2e_data" XDG_CONFIG_DIRS="$work/xdg-config"
  unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION \
    XDG_MENU_PREFIX BROWSER
}

# What the session's bus starts on demand (dconf, the portal, gvfs) gets the
# case's display, home and folders (called by start_display, once the script
# has set them).
e2e_share_environment() {
  local names=() name
  for name in DISPLAY HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_RUNTIME_DIR \
    XDG_DATA_DIRS XDG_CONFIG_DIRS GSETTINGS_BACKEND; do
    if [ -n "${!name:-}" ]; then names+=("$name"); fi
  done
  dbus-update-activation-environment "${names[@]}" 2>/dev/null || true
}

e2e_cleanup() {
  if declare -F e2e_extra_cleanup >/dev/null; then e2e_extra_cleanup || true; fi
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill -9 "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  # Services a case's session starts may mount FUSE folders inside it (gvfs,
  # the document portal): they are let go before the folder is removed.
  local mount_point
  while read -r mount_point; do
    mount_point=$(printf '%b' "$mount_point")  # findmnt writes a space as \x20
    [[ "$mount_point" == "$work/"* ]] || continue
    fusermount -u -z "$mount_point" 2>/dev/null || umount -l "$mount_point" 2>/dev/null || true
  done < <(findmnt -rn -o TARGET 2>/dev/null | sort -r || true)
  # Cases that take permissions away give them back, so everything goes.
  chmod -R u+rwx "$work" 2>/dev/null || true
  rm -rf "$work"
}

fail() {
  echo "FAIL: $*" >&2
  if declare -F e2e_on_failure >/dev/null; then e2e_on_failure || true; fi
  exit 1
}

# Starts Xvfb with a screen of SIZE (1280x1024 unless given) on a free
# display and exports DISPLAY. -noreset: by default the server resets when
# its last client leaves, and a client connecting during that reset (the
# program starting while xdotool polls for its window) is refused.
start_display() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 600); do
    if [ -s "$work/display" ]; then break; fi
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
  e2e_share_environment
}

# Waits for CONDITION (a command line, evaluated) to hold, trying again every
# fifth of a second for up to SECONDS (60 unless given: a machine loaded by
# other work answers late); fails with MESSAGE when given, else returns 1.
# The condition sees the caller's variables but not its $1, $2, ….
poll_until() {
  local poll_condition=$1 poll_message=${3:-}
  local poll_deadline=$((SECONDS + ${2:-60}))
  while :; do
    if eval "$poll_condition"; then return 0; fi
    if [ "$SECONDS" -ge "$poll_deadline" ]; then
      if [ -n "$poll_message" ]; then fail "$poll_message"; fi
      return 1
    fi
    sleep 0.2
  done
}

# Runs the program with ARGS, waits until a window titled TITLE is there and
# then until it is drawn (wait_for_drawn_window); sets wid to the window.
start_app_titled() {
  local title=$1
  shift
  "$app" "$@" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  wid=""
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    wid=$(xdotool search --name "^${title}\$" 2>/dev/null | tail -n1 || true)
    if [ -n "$wid" ]; then
      wait_for_drawn_window
      return 0
    fi
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended early: $(cat "$work/app.err")"
    sleep 0.1
  done
  fail "no window titled '$title' appeared"
}

# Runs the program with ARGS and waits until its window has a geometry and
# is drawn (wait_for_drawn_window); sets wid to the window.
start_app_window() {
  "$app" "$@" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  wid=""
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    wid=$(xdotool search --pid "$app_pid" 2>/dev/null | tail -n1 || true)
    if [ -n "$wid" ] && xdotool getwindowgeometry "$wid" >/dev/null 2>&1; then
      wait_for_drawn_window
      return 0
    fi
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended early: $(cat "$work/app.err")"
    sleep 0.1
  done
  fail "no window appeared"
}

# The number of colours in the window $wid (its top HEIGHT points, all of it
# unless given), from a fresh screenshot; 0 when none could be taken.
e2e_window_colours() {
  local colours
  eval "$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null)" || { echo 0; return; }
  colours=$(import -window root -crop "${WIDTH}x${1:-$HEIGHT}+${X}+${Y}" png:- 2>/dev/null |
    convert - -format '%k' info: 2>/dev/null || true)
  echo "${colours:-0}"
}

# Waits up to 60 seconds (a loaded machine draws the first frame late: with
# every case starting at once, a window in a new D-Bus session took over 30)
# until the window $wid shows at least MIN_COLOURS colours (8 unless given):
# keys sent before that are lost.
wait_for_drawn_window() {
  local least=${1:-8}
  poll_until '[ "$(e2e_window_colours)" -ge "$least" ]' 60 || fail "the window was not drawn ($(e2e_window_colours) colours)"
}

# Asks the program to quit and checks that it ended well.
close_app() {
  kill -TERM "$app_pid"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "the program exited with status $status: $(cat "$work/app.err")"
}

window_id() {
  xdotool search --pid "$app_pid" 2>/dev/null | tail -n1
}

# Waits up to 60 seconds for the window's title to be TITLE.
wait_for_title() {
  local wanted=$1
  poll_until '[ "$(xdotool getwindowname "$(window_id)" 2>/dev/null)" = "$wanted" ]' 60 ||
    fail "the title is '$(xdotool getwindowname "$(window_id)" 2>/dev/null)', not '$wanted'"
}

# A click at X Y in window points (button 1 unless given).
click_at() {
  xdotool mousemove --window "$(window_id)" "$1" "$2" click "${3:-1}"
  sleep "$e2e_pause"
}

key() {
  xdotool key --window "$(window_id)" "$@"
  sleep "$e2e_pause"
}

type_text() {
  xdotool type --window "$(window_id)" --delay 40 "$1"
  sleep "$e2e_pause"
}

# Keys sent one at a time to the window $wid (set by start_app_window).
keys() {
  for key in "$@"; do
    xdotool key --window "$wid" "$key"
    sleep "$e2e_pause"
  done
}

# Selects the item whose name starts with the text (the Items view's type-ahead).
select_item() {
  xdotool type --window "$wid" --delay 60 "$1"
  sleep 1.2
}

# A press and a release at X Y on the screen, in frames of their own, as a
# person's click is; the pointer moves by one point first so the window sees
# it arrive.
press_at() {
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousemove "$(($1 + 1))" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.2
  xdotool mouseup 1
  sleep "${3:-0.5}"
}

# The whole screen as $work/NAME.png after DELAY seconds (0.8 unless given),
# kept in $shots when the script was given a folder for them.
shot() {
  sleep "${2:-0.8}"
  import -window root "$work/$1.png"
  if [ -n "${shots:-}" ]; then cp "$work/$1.png" "$shots/$case_name-$1.png"; fi
}

# The window's top HEIGHT points (all of it unless given) as $work/NAME.png,
# taken again (for up to 30 seconds) while it shows fewer than MIN_COLOURS
# colours: that means nothing was drawn yet. Kept in $QUILLMERE_E2E_SHOTS when
# that is set.
window_shot() {
  local name=$1 min_colours=$2 colours=0 deadline=$((SECONDS + 30))
  while :; do
    eval "$(xdotool getwindowgeometry --shell "$(window_id)")"
    import -window root -crop "${WIDTH}x${3:-$HEIGHT}+${X}+${Y}" "$work/$name.png"
    colours=$(convert "$work/$name.png" -format '%k' info:)
    if [ "$colours" -ge "$min_colours" ] || [ "$SECONDS" -ge "$deadline" ]; then break; fi
    sleep 0.25
  done
  [ "$colours" -ge "$min_colours" ] || fail "the window looks blank in $name ($colours colours)"
  if [ -n "${QUILLMERE_E2E_SHOTS:-}" ]; then
    mkdir -p "$QUILLMERE_E2E_SHOTS"
    cp "$work/$name.png" "$QUILLMERE_E2E_SHOTS/"
  fi
}

# Whether the session bus has a secret service (asked of the bus, not of the
# service: a question to the service itself would have the bus start another
# keyring daemon, one nobody unlocked).
secret_service_running() {
  [[ "$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null)" == *true* ]]
}

# The desktop's secret service on the session bus: gnome-keyring with a login
# keyring made and unlocked with a password of its own; sets keyring_pid
# (the caller stops it).
start_keyring() {
  printf 'keyring-pw' | gnome-keyring-daemon --foreground --unlock --components=secrets >"$work/keyring.log" 2>&1 &
  keyring_pid=$!
  for _ in $(seq 1 600); do
    if secret_service_running; then return 0; fi
    sleep 0.1
  done
  fail "the secret service did not start: $(cat "$work/keyring.log")"
}

# A WebDAV server of FOLDER on a free port of 127.0.0.1 for the user "tester"
# with the password in PASSWORD_FILE (only its hash is given to rclone); sets
# dav_pid (the caller stops it) and dav_port.
serve_webdav_folder() {
  printf 'tester:%s\n' "$(openssl passwd -apr1 -stdin <"$2")" >"$work/htpasswd"
  rclone serve webdav "$1" --addr 127.0.0.1:0 --htpasswd "$work/htpasswd" --config /dev/null \
    >"$work/rclone.log" 2>&1 &
  dav_pid=$!
  dav_port=""
  for _ in $(seq 1 600); do
    dav_port=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/rclone.log" | head -n1 | sed 's/.*://' || true)
    [ -n "$dav_port" ] && return 0
    sleep 0.1
  done
  fail "rclone did not serve: $(cat "$work/rclone.log")"
}

# A file's content, read without touching its access time: the window reads its
# folder again every few seconds, and an item whose access time changed makes it
# say "Folder updated." in place of the error line a case waits for.
read_untouched() {
  dd if="$1" iflag=noatime status=none
}

# Every path under the folder, with each file's content, one a line.
tree_of() {
  (cd "$1" && find . -mindepth 1 | LC_ALL=C sort | while read -r path; do
    if [ -f "$path" ]; then echo "$path $(read_untouched "$path")"; else echo "$path"; fi
  done)
}
