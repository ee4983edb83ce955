import { join } from 'node:path';
import { HOST_BINARY } from '../../../web/e2e/host/hostProcess';

// What every peer of the sharing benchmarks needs to connect on a machine whose only interface
// is loopback: loopback candidates allowed, and real host candidates instead of mDNS names.

export const LOOPBACK_PEER_ARGS = ['--allow-loopback-in-peer-connection', '--disable-features=WebRtcHideLocalIpsWithMdns'];

/** Options for launchHost: the host binary behind a wrapper that adds the same engine flags. */
export const loopbackHost = (display: string) => ({
  binary: join(import.meta.dirname, 'loopback_host.sh'),
  env: { DISPLAY: display, NUVIK_SHARED_HOST: HOST_BINARY },
});
