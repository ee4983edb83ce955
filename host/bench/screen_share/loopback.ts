// What every peer of the sharing benchmarks needs to connect on a machine whose only interface
// is loopback: loopback candidates allowed, and real host candidates instead of mDNS names.

export const LOOPBACK_PEER_ARGS = ['--allow-loopback-in-peer-connection', '--disable-features=WebRtcHideLocalIpsWithMdns'];

/** Options for launchHost: the host's engine started with the same flags. */
export const loopbackHost = (display: string) => ({
  env: { DISPLAY: display, QTWEBENGINE_CHROMIUM_FLAGS: LOOPBACK_PEER_ARGS.join(' ') },
});
