#!/bin/sh
# Starts the host binary named by NUVIK_SHARED_HOST with its engine's WebRTC able to connect
# where loopback is the only interface: loopback candidates are left out by default, and host
# candidates are hidden behind mDNS names that nothing on loopback answers.
QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --allow-loopback-in-peer-connection --disable-features=WebRtcHideLocalIpsWithMdns"
export QTWEBENGINE_CHROMIUM_FLAGS
exec "$NUVIK_SHARED_HOST" "$@"
