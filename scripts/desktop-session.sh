#!/usr/bin/env bash
# Runs a command inside a virtual desktop: an X server (Xvfb, 1920x1080, 24-bit), a private
# D-Bus session and an unlocked keyring, as the host's window, tray, notification and
# credential tests expect. Nothing of the caller's own session is touched, and nothing of
# this one outlives the command, whose exit code the script ends with.
set -euo pipefail
if [[ ${1:-} != --inside ]]; then
  exec dbus-run-session -- "$0" --inside "$@"
fi
shift

keyring_pid=
xvfb_pid=
runtime_dir=$(mktemp -d)
# shellcheck source=lib/session-ending.sh
source "$(dirname "$0")/lib/session-ending.sh"
end_session() {
  # The command's own status is the session's, whatever ending the session meets.
  local status=$? pid
  for pid in $(bus_peer_pids); do
    [[ $pid == $$ || $pid == "$keyring_pid" ]] && continue
    kill "$pid" 2>/dev/null || true
  done
  unmount_document_portal "$runtime_dir"
  if [[ -n $keyring_pid ]]; then
    kill "$keyring_pid" 2>/dev/null || true
    wait "$keyring_pid" 2>/dev/null || true
  fi
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$runtime_dir" 2>/dev/null || echo "desktop-session: could not remove $runtime_dir" >&2
  exit "$status"
}
trap end_session EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

export XDG_RUNTIME_DIR=$runtime_dir
# The X server picks its own free display and names it once it takes connections: sessions
# started at the same moment (the suite starts some beside its checks) cannot pick the same
# one, as they could by looking for a free lock file first.
mkfifo "$runtime_dir/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$runtime_dir/display" 2>/dev/null &
xvfb_pid=$!
if ! read -r display_number <"$runtime_dir/display"; then
  echo "desktop-session: the X server did not start" >&2
  exit 1
fi
export DISPLAY=:$display_number
unset XAUTHORITY
# An X11 session, whatever desktop the command was started from: the host captures the screen
# through the desktop portal whenever a Wayland session is named.
export XDG_SESSION_TYPE=x11
unset WAYLAND_DISPLAY
# Services the session bus starts on demand (the accessibility bus among them) get this
# session's display and runtime folder, so they never share sockets with another session's.
dbus-update-activation-environment DISPLAY XDG_RUNTIME_DIR
# A fresh login keyring for this session only, kept under the runtime folder: the daemon
# creates no login keyring for an empty password, and one in the home folder would outlive
# the session with whatever password made it. The daemon stays this script's child, to be
# ended with the session: one that forks away lives on whenever the command ends before it
# has joined the session bus.
mkdir "$runtime_dir/keyring-data"
printf 'session' | XDG_DATA_HOME="$runtime_dir/keyring-data" \
  gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring_pid=$!
# The command starts once the keyring is on the bus: a client asking earlier would have the
# bus start another daemon, over the caller's home folder.
gdbus wait --session --timeout 10 org.freedesktop.secrets ||
  echo "desktop-session: the keyring did not start" >&2

status=0
"$@" || status=$?
exit "$status"
