import type { IceServer } from './iceServers';

/**
 * Gives a connection renewed relay servers and restarts its ICE; false when it has these
 * servers already or refuses them. A connection built with the fallback while credentials
 * were being fetched can only reach the relay this way.
 */
export function restartIceWith(pc: RTCPeerConnection, servers: IceServer[]): boolean {
  const configuration = pc.getConfiguration();
  if (JSON.stringify(configuration.iceServers ?? []) === JSON.stringify(servers)) return false;
  try {
    pc.setConfiguration({ ...configuration, iceServers: servers });
    pc.restartIce();
    return true;
  } catch {
    return false;
  }
}
