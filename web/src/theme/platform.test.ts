import { describe, expect, it } from 'vitest';
import { detectHostPlatform, hostPlatform, isDesktopHost } from './platform';
import type { HostBridge } from '../host/bridge';

const invoke = async () => null;

describe('platform flags', () => {
  it('read "web" outside the host', () => {
    expect(isDesktopHost).toBe(false);
    expect(hostPlatform).toBe('web');
  });

  it.each<[string, HostBridge | undefined, string]>([
    ['no bridge', undefined, 'web'],
    ['a bridge publishing linux', { invoke, os: { platform: 'linux' } }, 'linux'],
    ['a bridge without the os plugin', { invoke }, 'web'],
    ['a non-text platform', { invoke, os: { platform: 7 } }, 'web'],
    ['an empty platform', { invoke, os: { platform: '' } }, 'web'],
  ])('%s gives %s', (_name, bridge, platform) => {
    expect(detectHostPlatform(bridge)).toBe(platform);
  });

  it('a bridge whose os metadata throws reads as "web"', () => {
    const bridge = {
      invoke,
      get os(): { platform: string } {
        throw new Error('not ready');
      },
    };
    expect(detectHostPlatform(bridge)).toBe('web');
  });
});
