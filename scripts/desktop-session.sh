#!/usr/bin/env bash
# Runs a command inside a virtual desktop: an X server (Xvfb, 1920x1080, 24-bit), a private
# D-Bus session and an unlocked keyring, as the host's window, tray, notification and
# credential tests expect. Nothing of the caller's own session is touched.
set -euo pipefail
if [[ ${1:-} != --inside ]]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" dbus-run-session -- "$0" --inside "$@"
fi
shift
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
# A fresh login keyring for this session only, kept under the runtime folder: the daemon
# creates no login keyring for an empty password, and one in the home folder would outlive
# the session with whatever password made it.
mkdir -p "$XDG_RUNTIME_DIR/keyring-data"
eval "$(printf 'session' | XDG_DATA_HOME="$XDG_RUNTIME_DIR/keyring-data" gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK 2>/dev/null || true
exec "$@"
