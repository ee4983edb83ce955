import { trackGeneratorOf, type TrackGeneratorConstructor } from './captureSupport';
import type { TrackSink } from './types';

// Turns decoded frames into a live video track. Nothing is queued here: each frame is written
// or drawn once and released.

export interface TrackSinkEnvironment {
  TrackGenerator?: TrackGeneratorConstructor;
  createCanvas(): HTMLCanvasElement;
  /** The same picture with another timestamp, and size where given (nothing is copied or scaled here). */
  rewrap(frame: VideoFrame, init: SentFrameInit): VideoFrame;
  /** The page's clock in microseconds. */
  nowUs(): number;
}

export interface SentFrameInit {
  timestamp: number;
  displayWidth?: number;
  displayHeight?: number;
}

const CANVAS_FRAME_RATE = 30;
// A shared screen is sent no larger than the browser's own display capture sends one: each
// peer's encoder then scales it down once instead of encoding half again as many pixels.
export const SENT_SCREEN_BOX = { width: 1280, height: 720 };

/** The size a frame is shown at in the track: within the box, aspect kept, even; null when it fits. */
export function sentFrameSize(width: number, height: number): { width: number; height: number } | null {
  if (width <= SENT_SCREEN_BOX.width && height <= SENT_SCREEN_BOX.height) return null;
  const scale = Math.min(SENT_SCREEN_BOX.width / width, SENT_SCREEN_BOX.height / height);
  const even = (value: number) => Math.max(2, Math.floor((value * scale) / 2) * 2);
  return { width: even(width), height: even(height) };
}

/**
 * The timestamp a frame enters the track with: the time it is written, later than the one
 * before. The peer's encoder takes it as the capture time, and the receiving side sizes its
 * playout delay by how unevenly frames arrive against those times; the host's own timestamps
 * would count the whole uneven way from the host to here as network jitter.
 */
export function sentTimestamp(nowUs: number, previousUs: number | null): number {
  const now = Math.round(nowUs);
  return previousUs === null || now > previousUs ? now : previousUs + 1;
}

/** How one decoded frame is written: stamped now, and shown smaller when larger than the box. */
export function sentFrameInit(frame: Pick<VideoFrame, 'displayWidth' | 'displayHeight'>, timestamp: number): SentFrameInit {
  const size = sentFrameSize(frame.displayWidth, frame.displayHeight);
  return size ? { timestamp, displayWidth: size.width, displayHeight: size.height } : { timestamp };
}

function closeQuietly(frame: VideoFrame) {
  try {
    frame.close();
  } catch {
    // Already closed or transferred.
  }
}

function generatorSink(
  TrackGenerator: TrackGeneratorConstructor,
  { rewrap, nowUs }: Pick<TrackSinkEnvironment, 'rewrap' | 'nowUs'>,
): TrackSink {
  const generator = new TrackGenerator({ kind: 'video' });
  // MediaStreamTrackGenerator is the track itself; VideoTrackGenerator carries one.
  const track = generator.track ?? (generator as unknown as MediaStreamTrack);
  const writer = generator.writable.getWriter();
  let closed = false;
  let previousTimestamp: number | null = null;
  return {
    track,
    push(frame) {
      if (closed) {
        closeQuietly(frame);
        return;
      }
      let sent = frame;
      try {
        const timestamp = sentTimestamp(nowUs(), previousTimestamp);
        sent = rewrap(frame, sentFrameInit(frame, timestamp));
        closeQuietly(frame);
        previousTimestamp = timestamp;
        writer.write(sent).catch(() => closeQuietly(sent));
      } catch {
        closeQuietly(sent);
        closeQuietly(frame);
      }
    },
    close() {
      if (closed) return;
      closed = true;
      writer.close().catch(() => undefined);
      try {
        track.stop();
      } catch {
        // A track that is already ended.
      }
    },
  };
}

function canvasSink(canvas: HTMLCanvasElement): TrackSink {
  const context = canvas.getContext('2d', { desynchronized: true });
  const track = canvas.captureStream(CANVAS_FRAME_RATE).getVideoTracks()[0];
  if (!context || !track) throw new Error('canvas capture is not available');
  let closed = false;
  return {
    track,
    push(frame) {
      try {
        if (closed) return;
        if (canvas.width !== frame.displayWidth || canvas.height !== frame.displayHeight) {
          canvas.width = frame.displayWidth;
          canvas.height = frame.displayHeight;
        }
        context.drawImage(frame, 0, 0);
      } catch {
        // A frame that cannot be drawn is skipped; the track shows the previous one.
      } finally {
        closeQuietly(frame);
      }
    },
    close() {
      closed = true;
      track.stop();
    },
  };
}

const browserEnvironment = (): TrackSinkEnvironment => ({
  TrackGenerator: trackGeneratorOf(),
  createCanvas: () => document.createElement('canvas'),
  rewrap: (frame, init) => new VideoFrame(frame, init),
  nowUs: () => performance.now() * 1000,
});

/** A track generator's sink where the web view has one, else a canvas's capture stream. */
export function createTrackSink(environment: TrackSinkEnvironment = browserEnvironment()): TrackSink {
  if (environment.TrackGenerator) return generatorSink(environment.TrackGenerator, environment);
  return canvasSink(environment.createCanvas());
}
