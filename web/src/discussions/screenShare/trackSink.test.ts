import { describe, expect, it, vi } from 'vitest';
import type { TrackGeneratorConstructor, TrackGeneratorLike } from './captureSupport';
import { createTrackSink, sentFrameInit, sentFrameSize, sentTimestamp, type SentFrameInit } from './trackSink';

function fakeFrame(displayWidth = 1280, displayHeight = 720) {
  return { displayWidth, displayHeight, close: vi.fn() };
}
type FakeFrame = ReturnType<typeof fakeFrame>;
const asFrame = (frame: FakeFrame) => frame as unknown as VideoFrame;
const fakeTrack = () => ({ stop: vi.fn() }) as unknown as MediaStreamTrack & { stop: ReturnType<typeof vi.fn> };

function fakeGenerator(options: { withTrackProperty: boolean; failWrites?: boolean }) {
  const written: unknown[] = [];
  const writer = {
    write: vi.fn(async (frame: unknown) => {
      if (options.failWrites) throw new DOMException('ended', 'InvalidStateError');
      written.push(frame);
    }),
    close: vi.fn(async () => {
      throw new TypeError('already closed');
    }),
  };
  const track = fakeTrack();
  let instance: TrackGeneratorLike | undefined;
  const Generator = vi.fn(function (this: TrackGeneratorLike & { stop?: () => void }, init: { kind: string }) {
    expect(init).toEqual({ kind: 'video' });
    this.writable = { getWriter: () => writer } as unknown as WritableStream<VideoFrame>;
    if (options.withTrackProperty) this.track = track;
    else this.stop = track.stop;
    instance = this;
  }) as unknown as TrackGeneratorConstructor;
  return { Generator, written, writer, track, instance: () => instance };
}

const noCanvas = () => {
  throw new Error('the canvas is not used with a generator');
};
const noRewrap = (): VideoFrame => {
  throw new Error('a canvas draws the decoded frame itself');
};
const noClock = () => 0;

/** A generator environment whose clock reads the given microseconds in turn; rewrapped frames record their init. */
function stampingEnvironment(clock: number[]) {
  const rewrapped: { from: FakeFrame; init: SentFrameInit; close: ReturnType<typeof vi.fn> }[] = [];
  const rewrap = vi.fn((from: VideoFrame, init: SentFrameInit) => {
    const sent = { from: from as unknown as FakeFrame, init, close: vi.fn() };
    rewrapped.push(sent);
    return sent as unknown as VideoFrame;
  });
  let reading = 0;
  return { rewrap, nowUs: () => clock[reading++]!, rewrapped };
}

describe('sentFrameSize', () => {
  it.each([
    [1280, 720, null],
    [640, 360, null],
    [1600, 900, { width: 1280, height: 720 }],
    [1920, 1080, { width: 1280, height: 720 }],
    [1600, 1200, { width: 960, height: 720 }],
    [1280, 722, { width: 1276, height: 720 }],
    [4000, 2, { width: 1280, height: 2 }],
  ])('%i x %i is sent as %o', (width, height, expected) => {
    expect(sentFrameSize(width, height)).toEqual(expected);
  });
});

describe('sentTimestamp', () => {
  it.each([
    [1_000.4, null, 1_000],
    [2_000, 1_000, 2_000],
    [1_000, 1_000, 1_001],
    [900, 1_000, 1_001],
  ])('at %d after %o stamps %d', (now, previous, expected) => {
    expect(sentTimestamp(now, previous)).toBe(expected);
  });
});

describe('sentFrameInit', () => {
  it.each([
    [1280, 720, { timestamp: 7 }],
    [1920, 1080, { timestamp: 7, displayWidth: 1280, displayHeight: 720 }],
  ])('a %i x %i frame is sent as %o', (displayWidth, displayHeight, expected) => {
    expect(sentFrameInit({ displayWidth, displayHeight }, 7)).toEqual(expected);
  });
});

describe('createTrackSink stamping frames', () => {
  it('writes every frame stamped by the page clock, increasing, and closes the decoded one', () => {
    const generator = fakeGenerator({ withTrackProperty: true });
    // The decoded frames carry the host's timestamps; the clock stalls between the last two.
    const environment = stampingEnvironment([5_000_000, 5_033_000, 5_033_000]);
    const sink = createTrackSink({ TrackGenerator: generator.Generator, createCanvas: noCanvas, ...environment });
    const decoded = [fakeFrame(1920, 1080), fakeFrame(), fakeFrame()];
    for (const frame of decoded) sink.push(asFrame(frame));
    expect(environment.rewrapped.map(({ init }) => init)).toEqual([
      { timestamp: 5_000_000, displayWidth: 1280, displayHeight: 720 },
      { timestamp: 5_033_000 },
      { timestamp: 5_033_001 },
    ]);
    expect(environment.rewrapped.map(({ from }) => from)).toEqual(decoded);
    expect(generator.written).toEqual(environment.rewrapped);
    for (const frame of decoded) expect(frame.close).toHaveBeenCalledTimes(1);
    for (const sent of environment.rewrapped) expect(sent.close).not.toHaveBeenCalled();
  });
});

describe('createTrackSink with a track generator', () => {
  it.each([true, false])('writes each frame once (track property %s) and ends the track on close', async (withTrackProperty) => {
    const generator = fakeGenerator({ withTrackProperty });
    const environment = stampingEnvironment([1]);
    const sink = createTrackSink({ TrackGenerator: generator.Generator, createCanvas: noCanvas, ...environment });
    expect(sink.track).toBe(withTrackProperty ? generator.track : generator.instance());
    sink.push(asFrame(fakeFrame()));
    await Promise.resolve();
    expect(generator.written).toEqual(environment.rewrapped);
    // The generator owns a written frame.
    expect(environment.rewrapped[0]!.close).not.toHaveBeenCalled();
    sink.close();
    await Promise.resolve();
    expect(generator.writer.close).toHaveBeenCalledTimes(1);
    expect(generator.track.stop).toHaveBeenCalledTimes(1);
  });

  it('closes a frame whose write fails, and every frame pushed after close', async () => {
    const generator = fakeGenerator({ withTrackProperty: true, failWrites: true });
    const environment = stampingEnvironment([1]);
    const sink = createTrackSink({ TrackGenerator: generator.Generator, createCanvas: noCanvas, ...environment });
    sink.push(asFrame(fakeFrame()));
    const failed = environment.rewrapped[0]!;
    await vi.waitFor(() => expect(failed.close).toHaveBeenCalledTimes(1));
    sink.close();
    const late = fakeFrame();
    sink.push(asFrame(late));
    expect(late.close).toHaveBeenCalledTimes(1);
    expect(generator.writer.write).toHaveBeenCalledTimes(1);
  });
});

describe('createTrackSink on a canvas', () => {
  function fakeCanvas(options: { drawThrows?: boolean } = {}) {
    const track = fakeTrack();
    const context = {
      drawImage: vi.fn(() => {
        if (options.drawThrows) throw new DOMException('detached', 'InvalidStateError');
      }),
    };
    const canvas = {
      width: 300,
      height: 150,
      getContext: vi.fn(() => context),
      captureStream: vi.fn(() => ({ getVideoTracks: () => [track] })),
    };
    return { canvas, context, track, create: () => canvas as unknown as HTMLCanvasElement };
  }

  it('captures at 30 frames a second from a desynchronized context, sized to each frame', () => {
    const fake = fakeCanvas();
    const sink = createTrackSink({ createCanvas: fake.create, rewrap: noRewrap, nowUs: noClock });
    expect(fake.canvas.getContext).toHaveBeenCalledWith('2d', { desynchronized: true });
    expect(fake.canvas.captureStream).toHaveBeenCalledWith(30);
    expect(sink.track).toBe(fake.track);

    const sizes: string[] = [];
    for (const frame of [fakeFrame(1920, 1080), fakeFrame(1920, 1080), fakeFrame(800, 600)]) {
      sink.push(asFrame(frame));
      sizes.push(`${fake.canvas.width}x${fake.canvas.height}`);
      expect(fake.context.drawImage).toHaveBeenLastCalledWith(frame, 0, 0);
      expect(frame.close).toHaveBeenCalledTimes(1);
    }
    expect(sizes).toEqual(['1920x1080', '1920x1080', '800x600']);
    sink.close();
    expect(fake.track.stop).toHaveBeenCalledTimes(1);
  });

  it('closes a frame it cannot draw and keeps going', () => {
    const fake = fakeCanvas({ drawThrows: true });
    const sink = createTrackSink({ createCanvas: fake.create, rewrap: noRewrap, nowUs: noClock });
    const frame = fakeFrame();
    expect(() => sink.push(asFrame(frame))).not.toThrow();
    expect(frame.close).toHaveBeenCalledTimes(1);
  });
});
