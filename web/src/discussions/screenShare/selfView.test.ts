import { describe, expect, it, vi } from 'vitest';
import { selfViewDue, withSelfView } from './selfView';
import type { TrackSink } from './types';

class Frame {
  closed = false;
  constructor(readonly timestamp: number) {}
  close() {
    this.closed = true;
  }
  clone() {
    return new Frame(this.timestamp);
  }
}

function recordingSink() {
  const frames: Frame[] = [];
  const sink = { track: {} as MediaStreamTrack, push: vi.fn((frame: VideoFrame) => frames.push(frame as unknown as Frame)), close: vi.fn() } satisfies TrackSink;
  return { sink, frames };
}

describe('selfViewDue', () => {
  it.each([
    ['the first frame', null, 0, true],
    ['a frame 100 ms after the last shown', 1_000_000, 1_100_000, false],
    ['a frame 199.999 ms after', 1_000_000, 1_199_999, false],
    ['a frame 200 ms after', 1_000_000, 1_200_000, true],
    ['a frame a second after', 1_000_000, 2_000_000, true],
    ['a frame stamped before the last shown (the stamps started again)', 5_000_000, 10, true],
  ])('%s: %s', (_label, last, now, due) => {
    expect(selfViewDue(last, now)).toBe(due);
  });
});

describe('withSelfView', () => {
  it('sends every frame and gives the self view a copy of five a second', () => {
    const sent = recordingSink();
    const view = recordingSink();
    const sinks = withSelfView(sent.sink, view.sink);
    const frames = Array.from({ length: 60 }, (_, i) => new Frame(Math.round((i * 1_000_000) / 30)));
    for (const frame of frames) sinks.push(frame as unknown as VideoFrame);
    expect(sent.frames).toEqual(frames);
    expect(view.frames.map((frame) => frame.timestamp)).toEqual([0, 200_000, 400_000, 600_000, 800_000, 1_000_000, 1_200_000, 1_400_000, 1_600_000, 1_800_000]);
    expect(view.frames.every((copy) => !frames.includes(copy))).toBe(true);
  });

  it('shows a picture that came after a still spell at once', () => {
    const sent = recordingSink();
    const view = recordingSink();
    const sinks = withSelfView(sent.sink, view.sink);
    for (const timestamp of [0, 50_000, 3_000_000, 3_050_000]) sinks.push(new Frame(timestamp) as unknown as VideoFrame);
    expect(view.frames.map((frame) => frame.timestamp)).toEqual([0, 3_000_000]);
  });

  it('shows a change it skipped as too soon once a refresh of the still picture is due, without sending the refresh', () => {
    const sent = recordingSink();
    const view = recordingSink();
    const sinks = withSelfView(sent.sink, view.sink);
    sinks.push(new Frame(0) as unknown as VideoFrame);
    sinks.push(new Frame(100_000) as unknown as VideoFrame);
    const refreshes = [150_000, 250_000, 350_000].map((timestamp) => new Frame(timestamp));
    for (const refresh of refreshes) sinks.offerStill!(refresh as unknown as VideoFrame);
    expect(sent.frames.map((frame) => frame.timestamp)).toEqual([0, 100_000]);
    expect(view.frames.map((frame) => frame.timestamp)).toEqual([0, 250_000]);
    expect(view.frames[1]).toBe(refreshes[1]);
    expect([refreshes[0], refreshes[2]].every((refresh) => refresh!.closed)).toBe(true);
  });

  it('still sends a frame that cannot be copied, and closes both tracks', () => {
    const sent = recordingSink();
    const view = recordingSink();
    const sinks = withSelfView(sent.sink, view.sink);
    const frame = Object.assign(new Frame(0), { clone: () => { throw new Error('closed'); } });
    sinks.push(frame as unknown as VideoFrame);
    expect(sent.frames).toEqual([frame]);
    expect(view.frames).toEqual([]);
    sinks.push(new Frame(10) as unknown as VideoFrame);
    expect(view.frames.map((copy) => copy.timestamp)).toEqual([10]);
    sinks.close();
    expect(sent.sink.close).toHaveBeenCalledTimes(1);
    expect(view.sink.close).toHaveBeenCalledTimes(1);
  });
});
