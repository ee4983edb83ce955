#!/usr/bin/env bash
# Runs a command inside a headless Wayland desktop of its own: a private session bus, sway
# (headless, software rendering, XWayland started on an X client's first connection), swaybar
# with its notification area, PipeWire and WirePlumber, the desktop portal with its wlroots
# backend, and a fresh unlocked keyring. The command gets WAYLAND_DISPLAY, DISPLAY (XWayland),
# XDG_RUNTIME_DIR, XDG_SESSION_TYPE, XDG_CURRENT_DESKTOP, DBUS_SESSION_BUS_ADDRESS and SWAYSOCK;
# when it ends, everything the session started ends by its PID and the script exits with the
# command's status.
#
# Usage: wayland-session.sh [--outputs 1|2] [--pointer] [--no-xwayland] [--no-portal] [--] command [args...]
#   --outputs 2    a second 1920x1080 output, HEADLESS-2, right of HEADLESS-1
#   --pointer      a pointer device in sway's seat, so that `swaymsg seat - cursor ...` reaches
#                  clients as real pointer input; lines written to $XDG_RUNTIME_DIR/pointer
#                  ("move X Y" in layout pixels, "press", "release") move and press it too
#   --no-xwayland  no X server (DISPLAY stays unset)
#   --no-portal    no desktop portal, as on a desktop that has none: neither started here nor
#                  started by the bus when a client asks for it
# Screen casts ask the session's own chooser, which answers with the output named in
# $XDG_RUNTIME_DIR/cast-choice (HEADLESS-1 at first); an empty answer is the user cancelling.
set -euo pipefail

outputs=1
with_pointer=0
with_xwayland=1
with_portal=1
while (($#)); do
  case $1 in
    --outputs) outputs=$2; shift 2 ;;
    --pointer) with_pointer=1; shift ;;
    --no-xwayland) with_xwayland=0; shift ;;
    --no-portal) with_portal=0; shift ;;
    --) shift; break ;;
    -*) echo "wayland-session: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if (($# == 0)) || [[ $outputs != [12] ]]; then
  echo "usage: $0 [--outputs 1|2] [--pointer] [--no-xwayland] [--no-portal] [--] command [args...]" >&2
  exit 2
fi
# The helpers the host's build makes (host/tests/wayland).
helpers=${NUVIK_WAYLAND_HELPERS:-$(cd "$(dirname "$0")/.." && pwd)/build/host}

say() { echo "wayland-session: $*" >&2; }
runtime_dir=$(mktemp -d /tmp/nuvik-wayland.XXXXXX)
logs=$runtime_dir/logs
mkdir "$logs"

# ---- ending the session ------------------------------------------------------------------
pids=()
cmd_pid=
started() { pids+=("$1"); }
alive() { [[ -e /proc/$1 ]] && ! grep -qs '^State:[[:space:]]*Z' "/proc/$1/status"; }
end_pid() {
  local pid=$1 tenths
  alive "$pid" || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for ((tenths = 0; tenths < 30; tenths++)); do
    alive "$pid" || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}
# shellcheck source=lib/session-ending.sh
source "$(dirname "$0")/lib/session-ending.sh"
# Processes of this session that are nobody's child here: XWayland, which wlroots forks away
# from sway, and whatever else carries the session's runtime folder.
session_pids() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [[ $pid == $$ ]] && continue
    grep -qsxzF "XDG_RUNTIME_DIR=$runtime_dir" "$environ" && echo "$pid"
  done
}
end_session() {
  local status=$? pid i
  trap - EXIT
  [[ -z $cmd_pid ]] || end_pid "$cmd_pid"
  for pid in $(bus_peer_pids); do
    [[ " ${pids[*]} " == *" $pid "* || $pid == $$ ]] || end_pid "$pid"
  done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do end_pid "${pids[i]}"; done
  for pid in $(session_pids); do end_pid "$pid"; done
  unmount_document_portal "$runtime_dir"
  rm -rf "$runtime_dir" 2>/dev/null || say "could not remove $runtime_dir"
  exit "$status"
}
trap end_session EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
# Prints a component's log and fails the start.
failed() {
  say "$1 did not start"
  tail -n 20 "$logs/$2.log" >&2 || true
  exit 1
}

export XDG_RUNTIME_DIR=$runtime_dir XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway XDG_SESSION_DESKTOP=sway
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK I3SOCK XAUTHORITY DBUS_SESSION_BUS_ADDRESS PIPEWIRE_REMOTE

# ---- session bus ---------------------------------------------------------------------------
bus_config=(--session)
if ((!with_portal)); then
  # A service folder searched before the system's, in which the portal's name starts nothing.
  mkdir "$runtime_dir/bus-services"
  printf '[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=/bin/false\n' \
    >"$runtime_dir/bus-services/org.freedesktop.portal.Desktop.service"
  cat >"$runtime_dir/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <servicedir>$runtime_dir/bus-services</servicedir>
  <include>/usr/share/dbus-1/session.conf</include>
</busconfig>
EOF
  bus_config=(--config-file="$runtime_dir/bus.conf")
fi
mkfifo "$runtime_dir/bus-ready"
dbus-daemon "${bus_config[@]}" --nofork --nopidfile --address="unix:path=$runtime_dir/bus" \
  --print-address=3 3>"$runtime_dir/bus-ready" >"$logs/dbus.log" 2>&1 &
started $!
read -r -t 10 DBUS_SESSION_BUS_ADDRESS <"$runtime_dir/bus-ready" || failed "the session bus" dbus
export DBUS_SESSION_BUS_ADDRESS
on_bus() { gdbus wait --session --timeout 10 "$1" >/dev/null 2>&1; }

# ---- PipeWire ------------------------------------------------------------------------------
pipewire >"$logs/pipewire.log" 2>&1 &
started $!
for ((tenths = 0; tenths < 50; tenths++)); do
  [[ -S $runtime_dir/pipewire-0 ]] && break
  sleep 0.1
done
[[ -S $runtime_dir/pipewire-0 ]] || failed PipeWire pipewire
# WirePlumber's restore state stays in the session: parallel sessions never share its files.
XDG_STATE_HOME=$runtime_dir/state wireplumber >"$logs/wireplumber.log" 2>&1 &
started $!

# ---- sway ----------------------------------------------------------------------------------
mkfifo "$runtime_dir/sway-ready"
# Run by sway once it is up: what it gives its clients.
cat >"$runtime_dir/sway-ready.sh" <<EOF
#!/bin/sh
printf '%s\n' "\$WAYLAND_DISPLAY" "\${DISPLAY:-}" "\$SWAYSOCK" >"$runtime_dir/sway-ready"
EOF
chmod +x "$runtime_dir/sway-ready.sh"
{
  if ((with_xwayland)); then echo "xwayland enable"; else echo "xwayland disable"; fi
  echo "output HEADLESS-1 resolution 1920x1080 position 0 0"
  ((outputs == 2)) && echo "output HEADLESS-2 resolution 1920x1080 position 1920 0"
  echo "focus_follows_mouse no"
  # As stacking desktops do, a window asking with a valid token comes forward (sway would only
  # mark it urgent).
  echo "focus_on_window_activation focus"
  echo "bar {"
  echo "  position top"
  echo "  tray_output *"
  echo "}"
  echo "exec $runtime_dir/sway-ready.sh"
} >"$runtime_dir/sway.config"
# sway 1.7 will not run as root (it insists that it cannot regain root): as root it runs in a
# user namespace where this user is uid 1000, so every socket and file it makes is still this
# user's outside, as the bus sees its clients. unshare execs sway, so its PID is sway's.
as_user=()
(($(id -u) == 0)) && as_user=(unshare --user --map-user=1000 --map-group=1000)
WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=$outputs WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  "${as_user[@]}" sway -c "$runtime_dir/sway.config" >"$logs/sway.log" 2>&1 &
started $!
# Opened for reading and writing, so that waiting on it ends even when sway never writes.
exec {ready}<>"$runtime_dir/sway-ready"
{ read -r -t 15 -u "$ready" WAYLAND_DISPLAY && read -r -t 1 -u "$ready" DISPLAY &&
  read -r -t 1 -u "$ready" SWAYSOCK; } || failed sway sway
exec {ready}<&-
export WAYLAND_DISPLAY SWAYSOCK
if [[ -n $DISPLAY ]]; then export DISPLAY; else unset DISPLAY; fi
# Services the bus starts on demand reach this session's display and sockets only.
dbus-update-activation-environment WAYLAND_DISPLAY DISPLAY SWAYSOCK XDG_RUNTIME_DIR \
  XDG_CURRENT_DESKTOP XDG_SESSION_TYPE XDG_SESSION_DESKTOP

# ---- keyring -------------------------------------------------------------------------------
# On the bus before the portal, which asks for the secrets service at start: the bus would
# otherwise start a daemon of its own over the caller's home folder.
mkdir "$runtime_dir/keyring-data"
printf 'session' | XDG_DATA_HOME="$runtime_dir/keyring-data" \
  gnome-keyring-daemon --foreground --unlock --components=secrets >"$logs/keyring.log" 2>&1 &
started $!
on_bus org.freedesktop.secrets || failed "the keyring" keyring

# ---- portals -------------------------------------------------------------------------------
if ((with_portal)); then
  # Both started here with this session's settings; bus activation would read the caller's.
  echo HEADLESS-1 >"$runtime_dir/cast-choice"
  cat >"$runtime_dir/xdpw.ini" <<EOF
[screencast]
chooser_type=simple
chooser_cmd=cat $runtime_dir/cast-choice
max_fps=30
EOF
  # xdg-desktop-portal-wlr 0.7 starts a cast only once the compositor offers DMA-BUF frames,
  # which a compositor without a render node never does; the shim has it cast over shared memory.
  shim=
  if [[ $(dpkg-query -W -f='${Version}' xdg-desktop-portal-wlr 2>/dev/null) == 0.7.* && ! -e /dev/dri/renderD128 ]]; then
    shim=$helpers/xdpw-shm-shim.so
    [[ -f $shim ]] || { say "$shim is missing: build the host (scripts/build.sh)"; exit 1; }
  fi
  LD_PRELOAD=$shim /usr/libexec/xdg-desktop-portal-wlr -c "$runtime_dir/xdpw.ini" >"$logs/xdpw.log" 2>&1 &
  started $!
  on_bus org.freedesktop.impl.portal.desktop.wlr || failed xdg-desktop-portal-wlr xdpw
  /usr/libexec/xdg-desktop-portal >"$logs/portal.log" 2>&1 &
  started $!
  on_bus org.freedesktop.portal.Desktop || failed xdg-desktop-portal portal
fi

# ---- pointer -------------------------------------------------------------------------------
if ((with_pointer)); then
  [[ -x $helpers/wl_vpointer ]] || { say "$helpers/wl_vpointer is missing: build the host (scripts/build.sh)"; exit 1; }
  mkfifo "$runtime_dir/pointer" "$runtime_dir/pointer-ready"
  # Opened for both reading and writing, the pointer's commands never see an end.
  "$helpers/wl_vpointer" <>"$runtime_dir/pointer" 3>"$runtime_dir/pointer-ready" 2>"$logs/pointer.log" &
  started $!
  read -r -t 10 _ <"$runtime_dir/pointer-ready" || failed "the pointer" pointer
fi

on_bus org.kde.StatusNotifierWatcher || failed "swaybar's notification area" sway

# In the background, so that a signal to the script ends the session at once; with its own
# standard input, which a background command would otherwise lose.
"$@" <&0 &
cmd_pid=$!
status=0
wait "$cmd_pid" || status=$?
cmd_pid=
exit "$status"
