import { Channel, invoke } from '../../host/core';
import { nativeCaptureSupported } from './captureSupport';
import { createFramePipeline, type DecoderLike } from './framePipeline';
import { isEndMessage, type ChunkInit } from './frameData';
import { withSelfView } from './selfView';
import { createTrackSink } from './trackSink';
import type { NativeShare, TrackSink } from './types';

// A share through the host's capture: the host sends H.264 access units on a channel, the
// page decodes them into a generated video track.

export const NATIVE_CAPTURE_UNSUPPORTED = '此运行时不支持 WebCodecs 屏幕捕获';
/** The host's refusal when the user cancelled the desktop's own dialog: no failure to report. */
export const SHARE_CANCELLED = '已取消屏幕共享';
// The host sends a frame only when the picture changed, and ends the channel with an end message
// when the source is gone. Should that message be lost, once no frame came for this long the page
// asks the host whether the source still exists.
export const SOURCE_CHECK_MS = 1000;

/** Whether a share failed only because the user cancelled the desktop's dialog. */
export function isShareCancel(reason: unknown): boolean {
  const text = reason instanceof Error ? reason.message : reason;
  return text === SHARE_CANCELLED;
}

// The track carries a screen: WebRTC then keeps its detail and lowers the frame rate under
// load rather than the resolution, as for the browser's own display capture.
export const SCREEN_CONTENT_HINT = 'detail';

function markScreenContent(track: MediaStreamTrack): void {
  try {
    track.contentHint = SCREEN_CONTENT_HINT;
  } catch {
    // A track without content hints is sent as it is.
  }
}

export interface FrameChannel {
  close(): void;
}

export interface NativeShareRuntime {
  supported: boolean;
  createDecoder?: (init: VideoDecoderInit) => DecoderLike;
  createChunk(init: ChunkInit): EncodedVideoChunk;
  createTrackSink(): TrackSink;
  /** A host channel whose messages reach `onMessage`; passed as the command's `onFrame`. */
  openChannel(onMessage: (message: unknown) => void): FrameChannel;
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Runs `tick` every `ms` until the returned function is called. */
  every(ms: number, tick: () => void): () => void;
  log: Pick<Console, 'error'>;
}

function browserRuntime(): NativeShareRuntime {
  const Decoder = typeof VideoDecoder === 'function' ? VideoDecoder : undefined;
  return {
    supported: nativeCaptureSupported(),
    createDecoder: Decoder && ((init) => new Decoder(init)),
    createChunk: (init) => new EncodedVideoChunk(init),
    createTrackSink: () => createTrackSink(),
    openChannel: (onMessage) => new Channel<unknown>(onMessage),
    invoke: (cmd, args) => invoke(cmd, args),
    every: (ms, tick) => {
      const timer = window.setInterval(tick, ms);
      return () => window.clearInterval(timer);
    },
    log: console,
  };
}

/** True when the host's listing answers and no longer holds the source. */
async function sourceGone(runtime: NativeShareRuntime, sourceId: string): Promise<boolean> {
  try {
    const sources = await runtime.invoke('list_capture_sources');
    return Array.isArray(sources) && !sources.some((source) => (source as { id?: unknown } | null)?.id === sourceId);
  } catch {
    return false;
  }
}

function asError(reason: unknown): Error {
  if (reason instanceof Error) return reason;
  return new Error(typeof reason === 'string' ? reason : String(reason));
}

/** Starts the host's capture of `sourceId`; rejects with the host's refusal after cleaning up. */
export async function startNativeScreenShare(
  sourceId: string,
  runtime: NativeShareRuntime = browserRuntime(),
): Promise<NativeShare> {
  const { createDecoder } = runtime;
  if (!runtime.supported || !createDecoder) throw new Error(NATIVE_CAPTURE_UNSUPPORTED);

  const sink = withSelfView(runtime.createTrackSink(), runtime.createTrackSink());
  markScreenContent(sink.track);
  const pipeline = createFramePipeline({ createDecoder, createChunk: runtime.createChunk, sink, log: runtime.log });
  let channel: FrameChannel | null = null;
  let stopped = false;
  let endWatch = () => undefined as void;
  let markEnded = () => undefined as void;
  const ended = new Promise<void>((resolve) => (markEnded = resolve));
  const stop = () => {
    if (stopped) return;
    stopped = true;
    endWatch();
    pipeline.close();
    runtime.invoke('stop_screen_capture').catch(() => undefined);
    channel?.close();
    sink.close();
  };

  const end = () => {
    if (stopped) return;
    stop();
    markEnded();
  };

  let framesSinceCheck = 0;
  let checking = false;
  const check = async () => {
    if (framesSinceCheck > 0 || checking) {
      framesSinceCheck = 0;
      return;
    }
    checking = true;
    const gone = await sourceGone(runtime, sourceId);
    checking = false;
    if (gone) end();
  };

  try {
    channel = runtime.openChannel((message) => {
      if (isEndMessage(message)) {
        end();
        return;
      }
      framesSinceCheck += 1;
      pipeline.receive(message);
    });
    await runtime.invoke('start_screen_capture', { sourceId, onFrame: channel });
  } catch (reason) {
    stop();
    throw asError(reason);
  }
  // The source may have ended before the start's answer arrived.
  if (!stopped) endWatch = runtime.every(SOURCE_CHECK_MS, () => void check());
  return { track: sink.track, selfView: sink.selfView, stop, ended };
}
