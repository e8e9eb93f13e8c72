#!/usr/bin/env bash
# Connecting to a WebDAV server through the platform layer's GIO mount, with
# the desktop's keyring: rclone serves a folder on 127.0.0.1 for one user and
# password, gnome-keyring's secret service runs unlocked, and gvfs is started
# by GIO, all in a private D-Bus session with a HOME of its own.
#   - no credentials, or a wrong password: refused, saying the server asks for them
#   - the right password without Remember: mounted; the keyring holds nothing, and
#     after a disconnect the next connection without a password is refused
#   - with Remember: mounted; the keyring holds the password (secret-tool), and
#     after a disconnect the next connection without a password is mounted
#   - afterwards the password is in no file of the session but the keyring's
#     (which keeps it encrypted) and in no log
# Usage: server_keyring_end_to_end.sh PROBE (tests/e2e/mount_probe.cpp)
set -euo pipefail

probe=$1

if [ -z "${QUILLMERE_KEYRING_SESSION:-}" ]; then
  session=$(mktemp -d /tmp/quillmere-keyring-XXXXXX)
  mkdir -p "$session/home" "$session/run"
  chmod 700 "$session/run"
  head -c 18 /dev/urandom | base64 | tr -d '/+=' >"$session/secret"
  status=0
  # gvfs without its FUSE folder: the probe reaches the share through GIO alone.
  HOME="$session/home" XDG_RUNTIME_DIR="$session/run" XDG_DATA_HOME="$session/home/.local/share" \
    XDG_CONFIG_HOME="$session/home/.config" XDG_CACHE_HOME="$session/home/.cache" GVFS_DISABLE_FUSE=1 \
    QUILLMERE_KEYRING_SESSION="$session" QUILLMERE_E2E_BUS=1 timeout 120 dbus-run-session -- "$0" "$@" >"$session/session.log" 2>&1 ||
    status=$?
  if [ "$status" -eq 0 ]; then
    leaked=$(grep -rlF -f "$session/secret" --exclude=secret "$session" 2>/dev/null || true)
    if [ -n "$leaked" ]; then
      echo "FAIL: the password is in $(tr '\n' ' ' <<<"$leaked")" >&2
      status=1
    fi
  fi
  grep -vF -f "$session/secret" "$session/session.log" | grep -E '^(PASS|FAIL|note)' >&2 || true
  if [ "$status" -ne 0 ]; then grep -vF -f "$session/secret" "$session/session.log" | tail -n 30 >&2 || true; fi
  rm -rf "$session"
  exit "$status"
fi

session=$QUILLMERE_KEYRING_SESSION
source "$(dirname "$0")/e2e_lib.sh"
e2e_init keyring "$session"
keyring_pid=""
dav_pid=""
e2e_extra_cleanup() {
  if [ -n "$dav_pid" ]; then kill "$dav_pid" 2>/dev/null || true; fi
  if [ -n "$keyring_pid" ]; then kill "$keyring_pid" 2>/dev/null || true; fi
}

start_keyring
mkdir -p "$work/share"
echo "shared words" >"$work/share/hello.txt"
serve_webdav_folder "$work/share" "$session/secret"
port=$dav_port
location="dav://127.0.0.1:$port/"

# probe ARGS... < STDIN: its one line of output.
run_probe() { "$probe" "$@" 2>>"$work/probe.err" || true; }
expect() {
  local got=$1 wanted=$2 what=$3
  [ "$got" = "$wanted" ] || fail "$what: \"$got\" (expected \"$wanted\")"
}
# The password the keyring holds for the server and its port; empty when none.
kept_password() { secret-tool lookup server 127.0.0.1 port "$port" 2>/dev/null || true; }

expect "$(run_probe mount "$location" </dev/null)" \
  "failed: the server asks for a user name and password [needs credentials]" "a connection without credentials"
expect "$(echo wrong-password | run_probe mount "$location" tester)" \
  "failed: the server did not accept the user name or password [needs credentials]" "a wrong password"

expect "$(run_probe mount "$location" tester <"$session/secret")" mounted "the right password without Remember"
[ -z "$(kept_password)" ] || fail "the keyring holds the password without Remember"
expect "$(run_probe unmount "$location")" unmounted "the disconnect"
expect "$(run_probe mount "$location" </dev/null)" \
  "failed: the server asks for a user name and password [needs credentials]" "a reconnection after one without Remember"

expect "$(run_probe mount "$location" tester remember <"$session/secret")" mounted "the right password with Remember"
[ "$(kept_password)" = "$(cat "$session/secret")" ] || fail "the keyring does not hold the password after Remember"
# The attributes come on the error output, the password on the output (never shown).
entry=$(secret-tool search --all server 127.0.0.1 2>&1 || true)
grep -qx "attribute.user = tester" <<<"$entry" || fail "the keyring's entry is not the user's: $(grep "^attribute" <<<"$entry" | tr "\n" " ")"
grep -qx "attribute.port = $port" <<<"$entry" || fail "the keyring's entry is not the server's port"
expect "$(run_probe unmount "$location")" unmounted "the disconnect after Remember"
expect "$(run_probe mount "$location" </dev/null)" mounted "a reconnection from the keyring"
expect "$(run_probe unmount "$location")" unmounted "the last disconnect"
echo "PASS: server keyring"
