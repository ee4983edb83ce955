import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// The page inside the Linux desktop host: the host's capture is the one that works there.
const invoke = vi.hoisted(() => vi.fn());
vi.mock('../../theme/platform', () => ({ isDesktopHost: true, hostPlatform: 'linux' }));
vi.mock('../../host/core', () => ({ invoke, Channel: class {} }));

import { hostPlatform } from '../../theme/platform';
import { captureThumbnail, hostCaptureRefusal, listCaptureSources } from './captureSources';
import { nativeCaptureSupported } from './captureSupport';

beforeEach(() => {
  vi.stubGlobal('VideoDecoder', class {});
  vi.stubGlobal('EncodedVideoChunk', class {});
  vi.stubGlobal('MediaStreamTrackGenerator', class {});
});
afterEach(() => {
  vi.unstubAllGlobals();
  invoke.mockReset();
});

describe('inside the Linux desktop host', () => {
  it('shares through the host and its own decoder, the platform still named linux', () => {
    expect(hostPlatform).toBe('linux');
    expect(nativeCaptureSupported()).toBe(true);
  });

  it('lists the sources and thumbnails the host gives', async () => {
    invoke.mockImplementation(async (cmd: string) =>
      cmd === 'list_capture_sources' ? [{ id: 'display:1', name: '整个屏幕 · 1', kind: 'monitor' }] : 'data:image/jpeg;base64,/9j/',
    );
    expect(await hostCaptureRefusal()).toBeNull();
    expect(await listCaptureSources()).toEqual([{ id: 'display:1', name: '整个屏幕 · 1', kind: 'monitor' }]);
    expect(await captureThumbnail('display:1')).toBe('data:image/jpeg;base64,/9j/');
  });

  it('knows why when the host has no X display to capture', async () => {
    invoke.mockRejectedValue('此系统不支持原生屏幕捕获');
    expect(await hostCaptureRefusal()).toBe('此系统不支持原生屏幕捕获');
    expect(await listCaptureSources()).toEqual([]);
  });
});
