import { trackGeneratorOf, type TrackGeneratorConstructor } from './captureSupport';
import type { TrackSink } from './types';

// Turns decoded frames into a live video track. Nothing is queued here: each frame is written
// or drawn once and released.

export interface TrackSinkEnvironment {
  TrackGenerator?: TrackGeneratorConstructor;
  createCanvas(): HTMLCanvasElement;
}

const CANVAS_FRAME_RATE = 30;

function closeQuietly(frame: VideoFrame) {
  try {
    frame.close();
  } catch {
    // Already closed or transferred.
  }
}

function generatorSink(TrackGenerator: TrackGeneratorConstructor): TrackSink {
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
      try {
        writer.write(frame).catch(() => closeQuietly(frame));
      } catch {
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
});

/** A track generator's sink where the web view has one, else a canvas's capture stream. */
export function createTrackSink(environment: TrackSinkEnvironment = browserEnvironment()): TrackSink {
  if (environment.TrackGenerator) return generatorSink(environment.TrackGenerator);
  return canvasSink(environment.createCanvas());
}
