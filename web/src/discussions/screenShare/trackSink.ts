import { trackGeneratorOf, type TrackGeneratorConstructor } from './captureSupport';
import type { TrackSink } from './types';

// Turns decoded frames into a live video track. Nothing is queued here: each frame is written
// or drawn once and released.

export interface TrackSinkEnvironment {
  TrackGenerator?: TrackGeneratorConstructor;
  createCanvas(): HTMLCanvasElement;
  /** The same picture shown at another size (nothing is copied or scaled here). */
  resize(frame: VideoFrame, width: number, height: number): VideoFrame;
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

function closeQuietly(frame: VideoFrame) {
  try {
    frame.close();
  } catch {
    // Already closed or transferred.
  }
}

function generatorSink(TrackGenerator: TrackGeneratorConstructor, resize: TrackSinkEnvironment['resize']): TrackSink {
  const generator = new TrackGenerator({ kind: 'video' });
  // MediaStreamTrackGenerator is the track itself; VideoTrackGenerator carries one.
  const track = generator.track ?? (generator as unknown as MediaStreamTrack);
  const writer = generator.writable.getWriter();
  let closed = false;
  return {
    track,
    push(frame) {
      if (closed) {
        closeQuietly(frame);
        return;
      }
      let sent = frame;
      try {
        const size = sentFrameSize(frame.displayWidth, frame.displayHeight);
        if (size) {
          sent = resize(frame, size.width, size.height);
          closeQuietly(frame);
        }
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
  resize: (frame, displayWidth, displayHeight) => new VideoFrame(frame, { displayWidth, displayHeight }),
});

/** A track generator's sink where the web view has one, else a canvas's capture stream. */
export function createTrackSink(environment: TrackSinkEnvironment = browserEnvironment()): TrackSink {
  if (environment.TrackGenerator) return generatorSink(environment.TrackGenerator, environment.resize);
  return canvasSink(environment.createCanvas());
}
