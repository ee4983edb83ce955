import { chunkInitOf, isStillPicture, type ChunkInit } from './frameData';
import { writesDecodedFrame } from './stillPictures';
import type { TrackSink } from './types';

// Frame messages → video decoder → track sink. Decoding starts at a key frame; a decoder that
// an error closed is replaced at the next key frame, so one bad access unit does not end the
// picture while the host keeps capturing.

export const DECODER_CONFIG: VideoDecoderConfig = { codec: 'avc1.42E034', optimizeForLatency: true };

export interface DecoderLike {
  readonly state: CodecState;
  configure(config: VideoDecoderConfig): void;
  decode(chunk: EncodedVideoChunk): void;
  close(): void;
}

export interface FramePipelineDeps {
  createDecoder(init: VideoDecoderInit): DecoderLike;
  createChunk(init: ChunkInit): EncodedVideoChunk;
  sink: TrackSink;
  log: Pick<Console, 'error'>;
}

export interface GateState {
  stopped: boolean;
  /** The decoder is configured and has not closed since. */
  decoding: boolean;
}

export type FrameStep = 'drop' | 'configure-and-decode' | 'decode';

/** What to do with one message: nothing after stop, and nothing but a key frame until decoding. */
export function nextFrameStep(state: GateState, isKeyFrame: boolean): FrameStep {
  if (state.stopped) return 'drop';
  if (state.decoding) return 'decode';
  return isKeyFrame ? 'configure-and-decode' : 'drop';
}

/**
 * The configurations to try in order. The hardware preference goes once a decoder that had it
 * failed before showing a frame: the web view rejects it asynchronously where it has no such decoder.
 */
export function decoderConfigs(preferHardware: boolean): VideoDecoderConfig[] {
  const plain = { ...DECODER_CONFIG };
  return preferHardware ? [{ ...plain, hardwareAcceleration: 'prefer-hardware' }, plain] : [plain];
}

export interface FramePipeline {
  receive(message: unknown): void;
  /** Ends decoding for good; later messages and frames are discarded. */
  close(): void;
}

export function createFramePipeline({ createDecoder, createChunk, sink, log }: FramePipelineDeps): FramePipeline {
  let stopped = false;
  let decoder: DecoderLike;
  let preferHardware = true;
  let hardwareHintInUse = false;
  let framesShown = 0;
  // The timestamps of the still pictures given to the decoder and not yet out of it.
  const stillTimestamps = new Set<number>();
  let lastWrittenUs: number | null = null;

  const newDecoder = (): DecoderLike => {
    const created = createDecoder({
      output: (frame) => {
        if (stopped || created !== decoder) {
          frame.close();
          return;
        }
        framesShown += 1;
        const still = stillTimestamps.delete(frame.timestamp);
        if (!writesDecodedFrame(still, lastWrittenUs, frame.timestamp)) {
          if (sink.offerStill) sink.offerStill(frame);
          else frame.close();
          return;
        }
        lastWrittenUs = frame.timestamp;
        sink.push(frame);
      },
      error: (error) => {
        log.error('[native-screen] 解码错误:', error);
        if (created === decoder && hardwareHintInUse && framesShown === 0) preferHardware = false;
      },
    });
    return created;
  };

  decoder = newDecoder();

  const configure = (): boolean => {
    if (decoder.state === 'closed') {
      decoder = newDecoder();
      framesShown = 0;
      stillTimestamps.clear();
      // What the failed decoder lost may be missing from the track.
      lastWrittenUs = null;
    }
    let lastError: unknown;
    for (const config of decoderConfigs(preferHardware)) {
      try {
        decoder.configure(config);
        hardwareHintInUse = config.hardwareAcceleration === 'prefer-hardware';
        return true;
      } catch (error) {
        lastError = error;
      }
    }
    log.error('[native-screen] 配置解码器失败:', lastError);
    return false;
  };

  return {
    receive(message) {
      // A message that is not a readable frame neither starts decoding nor reaches the decoder.
      const init = chunkInitOf(message);
      if (!init) return;
      const step = nextFrameStep({ stopped, decoding: decoder.state === 'configured' }, init.type === 'key');
      if (step === 'drop') return;
      if (step === 'configure-and-decode' && !configure()) return;
      if (isStillPicture(message)) stillTimestamps.add(init.timestamp);
      try {
        decoder.decode(createChunk(init));
      } catch (error) {
        log.error('[native-screen] decode 抛错:', error);
      }
    },
    close() {
      if (stopped) return;
      stopped = true;
      if (decoder.state !== 'closed') {
        try {
          decoder.close();
        } catch {
          // Closed meanwhile by an error.
        }
      }
    },
  };
}
