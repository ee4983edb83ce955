// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { probeVideo } from './probeVideo';
import { VIDEO_TOO_LONG_TEXT, VIDEO_UNREADABLE_TEXT } from './videoRules';

interface FakeVideo {
  element: HTMLVideoElement;
  seekedTo: number[];
}

const createElement = document.createElement.bind(document);
let videos: FakeVideo[];
let canvasDrawable: boolean;
let revoked: string[];

function describeVideo(video: FakeVideo, duration: number, width: number, height: number) {
  Object.defineProperty(video.element, 'duration', { value: duration, configurable: true });
  Object.defineProperty(video.element, 'videoWidth', { value: width, configurable: true });
  Object.defineProperty(video.element, 'videoHeight', { value: height, configurable: true });
}

beforeEach(() => {
  videos = [];
  canvasDrawable = true;
  revoked = [];
  vi.stubGlobal('URL', { ...URL, createObjectURL: () => 'blob:video', revokeObjectURL: (url: string) => revoked.push(url) });
  vi.spyOn(HTMLMediaElement.prototype, 'load').mockImplementation(() => {});
  vi.spyOn(document, 'createElement').mockImplementation((tag: string, options?: ElementCreationOptions) => {
    const element = createElement(tag, options);
    if (tag === 'video') {
      const video: FakeVideo = { element: element as HTMLVideoElement, seekedTo: [] };
      Object.defineProperty(element, 'currentTime', {
        set: (time: number) => video.seekedTo.push(time),
        configurable: true,
      });
      videos.push(video);
    }
    if (tag === 'canvas') {
      const canvas = element as HTMLCanvasElement;
      canvas.getContext = (() => (canvasDrawable ? { drawImage: vi.fn() } : null)) as never;
      canvas.toBlob = (done: BlobCallback) => done(new Blob(['jpeg'], { type: 'image/jpeg' }));
    }
    return element;
  });
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const file = new File(['x'], 'clip.mp4', { type: 'video/mp4' });

function onlyVideo(): FakeVideo {
  const video = videos[0];
  if (!video) throw new Error('no video element');
  return video;
}

describe('probeVideo', () => {
  it('reads a video of 10 min 0.4 s with a thumbnail of at most 640 px', async () => {
    const probe = probeVideo(file);
    const video = onlyVideo();
    expect(video.element.muted).toBe(true);
    expect(video.element.preload).toBe('auto');
    describeVideo(video, 600.4, 1920, 1080);
    video.element.onloadedmetadata?.(new Event('loadedmetadata'));
    expect(video.seekedTo).toEqual([0.1]);
    video.element.onseeked?.(new Event('seeked'));

    const result = await probe;
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    expect(result.meta).toMatchObject({ durationSec: 600, width: 1920, height: 1080 });
    expect(result.meta.thumb).toMatchObject({ width: 640, height: 360 });
    expect(result.meta.thumb?.file.name).toBe('video-thumb.jpg');
    expect(result.meta.thumb?.file.type).toBe('image/jpeg');
    expect(revoked).toEqual(['blob:video']);
    expect(video.element.hasAttribute('src')).toBe(false);
  });

  it.each([
    ['a load error', undefined, VIDEO_UNREADABLE_TEXT],
    ['a video of 10 min 0.6 s', 600.6, VIDEO_TOO_LONG_TEXT],
  ])('refuses %s', async (_case, duration, message) => {
    const probe = probeVideo(file);
    const video = onlyVideo();
    if (duration === undefined) video.element.onerror?.(new Event('error'));
    else {
      describeVideo(video, duration, 640, 480);
      video.element.onloadedmetadata?.(new Event('loadedmetadata'));
    }
    expect(await probe).toEqual({ ok: false, message });
    expect(revoked).toEqual(['blob:video']);
  });

  it('sends a video without a size, or whose frame cannot be drawn, without a thumbnail', async () => {
    const sizeless = probeVideo(file);
    describeVideo(onlyVideo(), 5, 0, 0);
    onlyVideo().element.onloadedmetadata?.(new Event('loadedmetadata'));
    expect(await sizeless).toEqual({ ok: true, meta: { durationSec: 5, width: 0, height: 0, thumb: null } });

    canvasDrawable = false;
    videos = [];
    const undrawable = probeVideo(file);
    describeVideo(onlyVideo(), 5, 320, 240);
    onlyVideo().element.onloadedmetadata?.(new Event('loadedmetadata'));
    onlyVideo().element.onseeked?.(new Event('seeked'));
    expect(await undrawable).toEqual({ ok: true, meta: { durationSec: 5, width: 320, height: 240, thumb: null } });
  });

  it('gives up on the frame after 3 s and settles only once', async () => {
    vi.useFakeTimers();
    const probe = probeVideo(file);
    const video = onlyVideo();
    describeVideo(video, 8, 320, 240);
    video.element.onloadedmetadata?.(new Event('loadedmetadata'));
    vi.advanceTimersByTime(2999);
    let settled = false;
    void probe.then(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);
    vi.advanceTimersByTime(1);
    expect(await probe).toEqual({ ok: true, meta: { durationSec: 8, width: 320, height: 240, thumb: null } });
    // A late seek after settling changes nothing and releases nothing twice.
    video.element.onseeked?.(new Event('seeked'));
    expect(revoked).toEqual(['blob:video']);
  });
});
