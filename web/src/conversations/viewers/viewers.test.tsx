import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { currentAudio, playedFraction } from './currentAudio';
import { ImageViewer } from './ImageViewer';
import { VideoBubble } from './VideoBubble';
import { VoicePlayer } from './VoicePlayer';

// The first render of a file pays for loading the components; a busy machine needs the room.
vi.setConfig({ testTimeout: 20_000 });

class FakeAudio extends EventTarget {
  static made: FakeAudio[] = [];
  static refusing = false;
  src = '';
  preload = '';
  paused = true;
  currentTime = 0;
  duration = Number.NaN;

  constructor() {
    super();
    FakeAudio.made.push(this);
  }

  play(): Promise<void> {
    if (FakeAudio.refusing) return Promise.reject(new Error('not allowed'));
    this.paused = false;
    this.dispatchEvent(new Event('play'));
    return Promise.resolve();
  }

  pause(): void {
    if (this.paused) return;
    this.paused = true;
    this.dispatchEvent(new Event('pause'));
  }

  removeAttribute(name: string): void {
    if (name === 'src') this.src = '';
  }

  load(): void {}
}

beforeEach(() => {
  FakeAudio.made = [];
  FakeAudio.refusing = false;
  vi.stubGlobal('Audio', FakeAudio);
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('VoicePlayer', () => {
  it('plays one voice message at a time and resumes where it paused', async () => {
    render(
      <>
        <VoicePlayer url="/a.webm" durationSec={4} />
        <VoicePlayer url="/b.webm" durationSec={6} />
      </>,
    );
    const [first, second] = screen.getAllByTitle('播放');
    await act(async () => fireEvent.click(first!));
    const a = FakeAudio.made[0]!;
    expect(a.src).toBe('/a.webm');
    expect(a.preload).toBe('auto');
    a.currentTime = 2;
    await act(async () => a.dispatchEvent(new Event('timeupdate')));
    expect(screen.getAllByTitle('暂停')).toHaveLength(1);

    await act(async () => fireEvent.click(second!));
    const b = FakeAudio.made[1]!;
    expect(a.paused).toBe(true);
    expect(b.paused).toBe(false);
    expect(currentAudio()).toBe(b);

    await act(async () => fireEvent.click(screen.getAllByTitle('播放')[0]!));
    expect(FakeAudio.made).toHaveLength(2);
    expect(a.currentTime).toBe(2);
    expect(b.paused).toBe(true);
  });

  it('moves the progress by the stored duration when the file has none', async () => {
    const { container } = render(<VoicePlayer url="/a.webm" durationSec={4} />);
    expect(screen.getByText('00:04')).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByTitle('播放')));
    const audio = FakeAudio.made[0]!;
    audio.currentTime = 1;
    await act(async () => audio.dispatchEvent(new Event('timeupdate')));
    expect((container.querySelector('.voice-player-fill') as HTMLElement).style.width).toBe('25%');
    await act(async () => audio.dispatchEvent(new Event('ended')));
    expect((container.querySelector('.voice-player-fill') as HTMLElement).style.width).toBe('0%');
  });

  it('clears the playing state when the start is refused and lets go on unmount', async () => {
    FakeAudio.refusing = true;
    const { unmount } = render(<VoicePlayer url="/a.webm" durationSec={4} />);
    await act(async () => fireEvent.click(screen.getByTitle('播放')));
    const audio = FakeAudio.made[0]!;
    expect(screen.getByTitle('播放')).toBeTruthy();
    FakeAudio.refusing = false;
    await act(async () => fireEvent.click(screen.getByTitle('播放')));
    expect(currentAudio()).toBe(audio);
    unmount();
    expect(audio.src).toBe('');
    expect(currentAudio()).not.toBe(audio);
  });

  it.each([
    [1, 4, 8, 0.25],
    [3, Number.POSITIVE_INFINITY, 4, 0.75],
    [9, 0, 4, 1],
    [1, Number.NaN, 0, 0],
  ])('at %s s of media %s s (stored %s s) the fraction is %s', (time, media, stored, fraction) => {
    expect(playedFraction(time, media, stored)).toBe(fraction);
  });
});

describe('ImageViewer', () => {
  // The layer fades out before it tells its owner; the wait covers the fade.
  const settle = () => act(async () => vi.advanceTimersByTime(700));

  it('closes on a press beside the picture and on Escape, not on a press on the picture', async () => {
    vi.useFakeTimers();
    for (const [way, close] of [
      ['a press beside', () => fireEvent.mouseDown(document.querySelector('.msg-lightbox')!)],
      ['Escape', () => fireEvent.keyDown(document, { key: 'Escape' })],
    ] as const) {
      const onClose = vi.fn();
      const { unmount } = render(<ImageViewer url="/p.png" onClose={onClose} />);
      fireEvent.mouseDown(screen.getByAltText('图片'));
      fireEvent.keyDown(document, { key: 'Enter' });
      await settle();
      expect(onClose, way).not.toHaveBeenCalled();
      close();
      await settle();
      expect(onClose, way).toHaveBeenCalledTimes(1);
      unmount();
    }
    vi.useRealTimers();
  });

  it('leaves Escape to the viewer on top, and to nothing while a composition runs', async () => {
    vi.useFakeTimers();
    const under = vi.fn();
    const top = vi.fn();
    render(
      <>
        <ImageViewer url="/under.png" name="下层" onClose={under} />
        <ImageViewer url="/top.png" name="上层" onClose={top} />
      </>,
    );
    fireEvent.keyDown(document, { key: 'Escape', isComposing: true });
    await settle();
    expect([under.mock.calls.length, top.mock.calls.length]).toEqual([0, 0]);
    fireEvent.keyDown(document, { key: 'Escape' });
    await settle();
    expect([under.mock.calls.length, top.mock.calls.length]).toEqual([0, 1]);
    vi.useRealTimers();
  });
});

describe('VideoBubble', () => {
  it('draws a dark box without a thumbnail and opens the player', () => {
    const { container } = render(<VideoBubble url="/v.mp4" name="" durationSec={65} thumb={null} />);
    const box = container.querySelector('.im-video-box')!;
    expect(box.className).toContain('no-thumb');
    expect(box.getAttribute('title')).toBe('播放视频');
    expect(screen.getByText('01:05')).toBeTruthy();
    fireEvent.click(box);
    expect(document.querySelector('video.im-video-player')?.getAttribute('src')).toBe('/v.mp4');
  });

  it('sizes the thumbnail into its box', () => {
    render(<VideoBubble url="/v.mp4" name="clip" durationSec={1} thumb={{ url: '/t.jpg', width: 1280, height: 720 }} maxWidth={200} maxHeight={150} />);
    const thumb = screen.getByAltText('clip') as HTMLImageElement;
    expect([thumb.style.width, thumb.style.height]).toEqual(['200px', '113px']);
  });
});
