# What the two desktop sessions (desktop-session.sh, wayland-session.sh) share when they end.
# Sourced, not run.

# Services the bus started on demand (the document portal the engine wakes, the permission
# store) are its peers, not the session script's children: they are found by the PID the bus
# knows.
bus_peer_pids() {
  local name
  for name in $(timeout 5 dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.ListNames 2>/dev/null | sed -n 's/^ *string "\(:[^"]*\)"$/\1/p'); do
    timeout 5 dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null | sed -n 's/^ *uint32 //p'
  done | sort -u
}

# The document portal's FUSE mount in the runtime folder $1 outlives its helper until it is
# unmounted, and a mounted folder cannot be removed.
unmount_document_portal() {
  if grep -q " $1/doc " /proc/mounts 2>/dev/null; then
    fusermount3 -u -z "$1/doc" 2>/dev/null || umount -l "$1/doc" 2>/dev/null || true
  fi
}
