import { Channel, invoke } from '../../host/core';
import { nativeCaptureSupported } from './captureSupport';
import { createFramePipeline, type DecoderLike } from './framePipeline';
import type { ChunkInit } from './frameData';
import { createTrackSink } from './trackSink';
import type { NativeShare, TrackSink } from './types';

// A share through the host's capture: the host sends H.264 access units on a channel, the
// page decodes them into a generated video track.

export const NATIVE_CAPTURE_UNSUPPORTED = '此运行时不支持 WebCodecs 屏幕捕获';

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
    log: console,
  };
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

  const sink = runtime.createTrackSink();
  const pipeline = createFramePipeline({ createDecoder, createChunk: runtime.createChunk, sink, log: runtime.log });
  let channel: FrameChannel | null = null;
  let stopped = false;
  const stop = () => {
    if (stopped) return;
    stopped = true;
    pipeline.close();
    runtime.invoke('stop_screen_capture').catch(() => undefined);
    channel?.close();
    sink.close();
  };

  try {
    channel = runtime.openChannel((message) => pipeline.receive(message));
    await runtime.invoke('start_screen_capture', { sourceId, onFrame: channel });
  } catch (reason) {
    stop();
    throw asError(reason);
  }
  return { track: sink.track, stop };
}
