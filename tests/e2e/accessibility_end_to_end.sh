#!/usr/bin/env bash
# The window on the desktop's accessibility bus, driven by a real AT-SPI
# client (pyatspi) in a private D-Bus session with the accessibility bus
# launcher and registry of at-spi2-core.
# Usage: accessibility_end_to_end.sh PROGRAM
#   With assistive technology marked off the window is not on the bus; marked
#   on while it runs, the client finds it by name and reads its rows, follows
#   the focus down the file list, sets a pane border's width, opens a folder
#   with its row's "open" and goes to a folder by setting the address field's
#   text; marked off again, the window leaves the bus. Started again in
#   Japanese, every node a user reaches is named, in Japanese.
set -euo pipefail

app=$1
source "$(dirname "$0")/e2e_lib.sh"
e2e_init accessibility
client="$(dirname "$0")/accessibility_client.py"

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The launcher keeps its switch in memory, not in this machine's settings.
export GSETTINGS_BACKEND=memory
e2e_extra_cleanup() {
  if [ -n "${launcher_pid:-}" ]; then kill "$launcher_pid" 2>/dev/null || true; fi
}
e2e_on_failure() { cat "$work/app.err" "$work/launcher.err" >&2 2>/dev/null || true; }

start_display
dbus-update-activation-environment DISPLAY HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR GSETTINGS_BACKEND
launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  if [ -x "$candidate" ]; then launcher=$candidate && break; fi
done
[ -n "$launcher" ] || fail "at-spi-bus-launcher is not installed"
"$launcher" --launch-immediately 2>"$work/launcher.err" &
launcher_pid=$!

set_enabled() {
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled "<$1>" >/dev/null
}
for _ in $(seq 1 100); do
  if gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress \
    >/dev/null 2>&1; then break; fi
  sleep 0.1
done
set_enabled false

fixture="$work/Shelf"
mkdir -p "$fixture/apple/Seeds" "$fixture/Banana"
head -c 2048 /dev/zero | tr '\0' 'c' >"$fixture/cherry.txt"
touch "$fixture/date.txt" "$fixture/elder.txt" "$fixture/fig.txt"
touch "$fixture/apple/inner-one.txt" "$fixture/apple/inner-two.txt"
touch "$fixture/Banana/leaf.txt"

start_app_window "$fixture" --window-size 1100x760
wait_for_drawn_window
/usr/bin/python3 "$client" absent || fail "the window is on the bus with assistive technology off"

set_enabled true
/usr/bin/python3 "$client" drive "$fixture" "$wid" || fail "the client's checks failed"

set_enabled false
/usr/bin/python3 "$client" absent || fail "the window stayed on the bus once assistive technology was off"
close_app

# In another language every node a user reaches is named too, in it.
LC_ALL=ja_JP.UTF-8 start_app_window "$fixture" --window-size 1100x760
wait_for_drawn_window
set_enabled true
/usr/bin/python3 "$client" names ja "$wid" || fail "the client's checks of the Japanese names failed"
set_enabled false
close_app
echo "accessibility end to end: passed"
