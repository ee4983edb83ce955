import { hostBridge, type HostBridge } from '../host/bridge';

export type HostPlatform = string;

export function detectHostPlatform(bridge: HostBridge | undefined): HostPlatform {
  if (!bridge) return 'web';
  try {
    const platform = bridge.os?.platform;
    return typeof platform === 'string' && platform !== '' ? platform : 'web';
  } catch {
    return 'web';
  }
}

// Computed once when the main script loads.
export const isDesktopHost: boolean = hostBridge() !== undefined;
export const hostPlatform: HostPlatform = detectHostPlatform(hostBridge());
