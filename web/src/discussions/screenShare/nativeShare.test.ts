import { describe, expect, it, vi } from 'vitest';
import type { DecoderLike } from './framePipeline';
import type { ChunkInit } from './frameData';
import {
  NATIVE_CAPTURE_UNSUPPORTED,
  SOURCE_CHECK_MS,
  startNativeScreenShare,
  type NativeShareRuntime,
} from './nativeShare';
import type { TrackSink } from './types';

// The decoder pipeline behind a native share, against a fake decoder, sink, channel and host.

class FakeFrame {
  closed = false;
  constructor(readonly timestamp: number) {}
  close() {
    this.closed = true;
  }
  clone() {
    return new FakeFrame(this.timestamp);
  }
}

interface ConfigureRule {
  /** Throw for configurations with the hardware preference / for every configuration. */
  throwWithHardware?: boolean;
  throwAlways?: boolean;
  /** Reject the hardware preference later through the error callback, as a web view without it does. */
  rejectHardwareAsync?: boolean;
}

class FakeDecoder implements DecoderLike {
  state: CodecState = 'unconfigured';
  readonly configs: VideoDecoderConfig[] = [];
  readonly decoded: ChunkInit[] = [];
  constructor(
    private readonly init: VideoDecoderInit,
    private readonly rule: ConfigureRule,
  ) {}
  configure(config: VideoDecoderConfig) {
    const hardware = config.hardwareAcceleration === 'prefer-hardware';
    if (this.rule.throwAlways || (hardware && this.rule.throwWithHardware)) throw new TypeError('unsupported');
    this.configs.push(config);
    this.state = 'configured';
    if (hardware && this.rule.rejectHardwareAsync) queueMicrotask(() => this.fail(new DOMException('no hardware', 'NotSupportedError')));
  }
  decode(chunk: EncodedVideoChunk) {
    if (this.state !== 'configured') throw new DOMException('not configured', 'InvalidStateError');
    this.decoded.push(chunk as unknown as ChunkInit);
  }
  close() {
    if (this.state === 'closed') throw new DOMException('closed', 'InvalidStateError');
    this.state = 'closed';
  }
  /** Hands out a decoded frame as the web view would. */
  emit(timestamp: number) {
    const frame = new FakeFrame(timestamp);
    this.init.output(frame as unknown as VideoFrame);
    return frame;
  }
  fail(error: DOMException) {
    this.state = 'closed';
    this.init.error(error);
  }
}

interface SetupOptions {
  rule?: ConfigureRule;
  refuse?: string;
  supported?: boolean;
  withDecoder?: boolean;
  /** The host's answer to the listing. */
  listing?: () => Promise<unknown>;
}

function setup(options: SetupOptions = {}) {
  const decoders: FakeDecoder[] = [];
  const pushed: FakeFrame[] = [];
  const sink = { track: { kind: 'video' } as MediaStreamTrack, push: vi.fn((frame: VideoFrame) => pushed.push(frame as unknown as FakeFrame)), close: vi.fn() } satisfies TrackSink;
  const viewSink = { track: { kind: 'video' } as MediaStreamTrack, push: vi.fn((frame: VideoFrame) => frame.close()), close: vi.fn() } satisfies TrackSink;
  const sinks = [sink, viewSink];
  const channel = { deliver: (_message: unknown) => undefined as void, close: vi.fn() };
  const calls: string[] = [];
  const log = { error: vi.fn() };
  const watch = { tick: () => undefined as void, every: 0, cancelled: vi.fn() };
  const runtime: NativeShareRuntime = {
    supported: options.supported ?? true,
    createDecoder:
      options.withDecoder === false
        ? undefined
        : (init) => {
            const decoder = new FakeDecoder(init, options.rule ?? {});
            decoders.push(decoder);
            return decoder;
          },
    createChunk: (init) => init as unknown as EncodedVideoChunk,
    createTrackSink: () => sinks.shift()!,
    openChannel: (onMessage) => {
      channel.deliver = onMessage;
      return channel;
    },
    invoke: async (cmd, args) => {
      calls.push(cmd);
      if (cmd === 'start_screen_capture') {
        expect(args).toEqual({ sourceId: 'display:1', onFrame: channel });
        if (options.refuse) throw options.refuse;
      }
      if (cmd === 'list_capture_sources') return (options.listing ?? (async () => [{ id: 'display:1' }]))();
      return null;
    },
    every: (ms, tick) => {
      watch.every = ms;
      watch.tick = tick;
      return watch.cancelled;
    },
    log,
  };
  return { runtime, decoders, pushed, sink, viewSink, channel, calls, log, watch };
}

const key = (t: number, d = 'AAAAAWc=') => ({ k: true, t, d });
const delta = (t: number, d = 'AAAAAUE=') => ({ k: false, t, d });
const decodedOf = (decoder: FakeDecoder | undefined) => decoder?.decoded.map((chunk) => `${chunk.type}@${chunk.timestamp}`);

describe('startNativeScreenShare', () => {
  it('marks the track as screen content', async () => {
    const { runtime, sink } = setup();
    Object.assign(sink.track, { contentHint: '' });
    await startNativeScreenShare('display:1', runtime);
    expect(sink.track.contentHint).toBe('detail');
  });

  it('drops delta frames until the first key frame, then decodes in order with the host timestamps', async () => {
    const { runtime, decoders, channel, sink, viewSink } = setup();
    const share = await startNativeScreenShare('display:1', runtime);
    channel.deliver(delta(1));
    channel.deliver(delta(2));
    expect(decoders[0]?.state).toBe('unconfigured');
    channel.deliver(key(100));
    channel.deliver(delta(133));
    channel.deliver(key(166));
    expect(decodedOf(decoders[0])).toEqual(['key@100', 'delta@133', 'key@166']);
    expect(decoders[0]?.configs).toEqual([{ codec: 'avc1.42E034', optimizeForLatency: true, hardwareAcceleration: 'prefer-hardware' }]);
    expect(share.track).toBe(sink.track);
    expect(share.selfView).toBe(viewSink.track);
  });

  it('skips a frame whose payload is not base64 and keeps decoding; an unreadable key frame starts nothing', async () => {
    const { runtime, decoders, channel } = setup();
    await startNativeScreenShare('display:1', runtime);
    channel.deliver(key(0, 'AAA'));
    channel.deliver(delta(1));
    expect(decoders[0]?.state).toBe('unconfigured');
    channel.deliver(key(2));
    channel.deliver(delta(3, 'not base64'));
    channel.deliver({ k: false, t: 'later', d: 'AQ==' });
    channel.deliver(delta(4));
    expect(decodedOf(decoders[0])).toEqual(['key@2', 'delta@4']);
  });

  it('configures without the hardware preference when it throws with it', async () => {
    const { runtime, decoders, channel, log } = setup({ rule: { throwWithHardware: true } });
    await startNativeScreenShare('display:1', runtime);
    channel.deliver(key(0));
    expect(decoders[0]?.configs).toEqual([{ codec: 'avc1.42E034', optimizeForLatency: true }]);
    expect(decodedOf(decoders[0])).toEqual(['key@0']);
    expect(log.error).not.toHaveBeenCalled();
  });

  it('logs a configuration that fails both ways and tries again at the next key frame', async () => {
    const { runtime, decoders, channel, log } = setup({ rule: { throwAlways: true } });
    await startNativeScreenShare('display:1', runtime);
    channel.deliver(key(0));
    channel.deliver(delta(1));
    channel.deliver(key(2));
    expect(log.error.mock.calls.map(([text]) => text)).toEqual(['[native-screen] 配置解码器失败:', '[native-screen] 配置解码器失败:']);
    expect(decodedOf(decoders[0])).toEqual([]);
  });

  it('after a decoder error waits for the next key frame and decodes on a fresh decoder', async () => {
    const { runtime, decoders, channel, log, pushed } = setup();
    await startNativeScreenShare('display:1', runtime);
    channel.deliver(key(0));
    decoders[0]?.emit(0);
    decoders[0]?.fail(new DOMException('bad unit', 'EncodingError'));
    channel.deliver(delta(1));
    expect(decoders).toHaveLength(1);
    channel.deliver(key(2));
    channel.deliver(delta(3));
    expect(log.error).toHaveBeenCalledWith('[native-screen] 解码错误:', expect.any(DOMException));
    expect(decoders).toHaveLength(2);
    // It had shown a frame, so the hardware preference was not what failed.
    expect(decoders[1]?.configs[0]?.hardwareAcceleration).toBe('prefer-hardware');
    expect(decodedOf(decoders[1])).toEqual(['key@2', 'delta@3']);
    // A late frame of the replaced decoder does not reach the track.
    const late = decoders[0]?.emit(1);
    expect(late?.closed).toBe(true);
    expect(pushed.map((frame) => frame.timestamp)).toEqual([0]);
  });

  it('gives up the hardware preference when the web view rejects it before any frame', async () => {
    const { runtime, decoders, channel } = setup({ rule: { rejectHardwareAsync: true } });
    await startNativeScreenShare('display:1', runtime);
    channel.deliver(key(0));
    await Promise.resolve();
    channel.deliver(delta(1));
    channel.deliver(key(2));
    expect(decoders).toHaveLength(2);
    expect(decoders[1]?.configs).toEqual([{ codec: 'avc1.42E034', optimizeForLatency: true }]);
    expect(decodedOf(decoders[1])).toEqual(['key@2']);
  });

  it('logs a decode that throws', async () => {
    const { runtime, decoders, channel, log } = setup();
    await startNativeScreenShare('display:1', runtime);
    channel.deliver(key(0));
    vi.spyOn(decoders[0]!, 'decode').mockImplementation(() => {
      throw new TypeError('detached');
    });
    channel.deliver(delta(1));
    expect(log.error).toHaveBeenCalledWith('[native-screen] decode 抛错:', expect.any(TypeError));
  });

  it('hands decoded frames to the sink and, once stopped, discards messages and frames', async () => {
    const { runtime, decoders, channel, pushed, sink, calls } = setup();
    const share = await startNativeScreenShare('display:1', runtime);
    channel.deliver(key(0));
    const shown = decoders[0]?.emit(0);
    share.stop();
    share.stop();
    channel.deliver(key(5));
    expect(pushed).toEqual([shown]);
    expect(decodedOf(decoders[0])).toEqual(['key@0']);
    expect(decoders[0]?.state).toBe('closed');
    expect(calls.filter((cmd) => cmd === 'stop_screen_capture')).toHaveLength(1);
    expect(sink.close).toHaveBeenCalledTimes(1);
    expect(channel.close).toHaveBeenCalledTimes(1);
  });

  it('writes a still picture into the track only once an interval, and every changed one', async () => {
    const { runtime, decoders, channel, pushed } = setup();
    await startNativeScreenShare('display:1', runtime);
    const still = (t: number) => ({ ...delta(t), s: true });
    const messages = [key(0), still(100_000), delta(200_000), still(300_000), still(1_100_000), still(1_200_000), still(2_300_000)];
    for (const message of messages) channel.deliver(message);
    const frames = messages.map((message) => decoders[0]!.emit(message.t));
    expect(pushed.map((frame) => frame.timestamp)).toEqual([0, 200_000, 1_200_000, 2_300_000]);
    expect(frames.filter((frame) => !pushed.includes(frame)).every((frame) => frame.closed)).toBe(true);
  });

  it('writes the first picture of a decoder that replaced a failed one, even when the host marks it still', async () => {
    const { runtime, decoders, channel, pushed } = setup();
    await startNativeScreenShare('display:1', runtime);
    channel.deliver(key(0));
    decoders[0]?.emit(0);
    channel.deliver(delta(100_000));
    decoders[0]?.fail(new DOMException('bad unit', 'EncodingError'));
    channel.deliver({ ...key(200_000), s: true });
    decoders[1]?.emit(200_000);
    expect(pushed.map((frame) => frame.timestamp)).toEqual([0, 200_000]);
  });

  it('stops cleanly before any key frame arrived', async () => {
    const { runtime, sink, calls } = setup();
    const share = await startNativeScreenShare('display:1', runtime);
    share.stop();
    expect(calls).toEqual(['start_screen_capture', 'stop_screen_capture']);
    expect(sink.close).toHaveBeenCalledTimes(1);
  });

  it('rejects with the host refusal after cleaning up', async () => {
    const { runtime, sink, calls, channel } = setup({ refuse: '找不到该捕获来源（可能已关闭）' });
    await expect(startNativeScreenShare('display:1', runtime)).rejects.toThrow('找不到该捕获来源（可能已关闭）');
    expect(calls).toEqual(['start_screen_capture', 'stop_screen_capture']);
    expect(sink.close).toHaveBeenCalledTimes(1);
    expect(channel.close).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['native capture is not supported', { supported: false }],
    ['the web view has no video decoder', { withDecoder: false }],
  ])('fails before touching the host when %s', async (_name, options) => {
    const { runtime, calls } = setup(options);
    await expect(startNativeScreenShare('display:1', runtime)).rejects.toThrow(NATIVE_CAPTURE_UNSUPPORTED);
    expect(calls).toEqual([]);
  });
});

describe('a shared source that goes away', () => {
  const flush = async () => {
    for (let round = 0; round < 5; round += 1) await Promise.resolve();
  };

  it('is asked about only when a second passed without frames, and ends the share once the host no longer lists it', async () => {
    let listed: unknown = [{ id: 'window:9' }, { id: 'display:1' }];
    const { runtime, channel, calls, sink, watch } = setup({ listing: async () => listed });
    const share = await startNativeScreenShare('display:1', runtime);
    let ended = false;
    void share.ended.then(() => (ended = true));
    expect(watch.every).toBe(SOURCE_CHECK_MS);

    channel.deliver(key(0));
    watch.tick();
    await flush();
    expect(calls).toEqual(['start_screen_capture']);

    watch.tick();
    await flush();
    expect(calls).toEqual(['start_screen_capture', 'list_capture_sources']);
    expect(ended).toBe(false);

    listed = [{ id: 'window:9' }];
    watch.tick();
    await flush();
    expect(ended).toBe(true);
    expect(calls).toEqual(['start_screen_capture', 'list_capture_sources', 'list_capture_sources', 'stop_screen_capture']);
    expect(sink.close).toHaveBeenCalledTimes(1);
    expect(watch.cancelled).toHaveBeenCalled();
  });

  it.each([
    ['a refused listing', async () => Promise.reject('此系统不支持原生屏幕捕获')],
    ['a listing that is not a list', async () => null],
  ])('goes on after %s', async (_name, listing) => {
    const { runtime, sink, watch } = setup({ listing });
    await startNativeScreenShare('display:1', runtime);
    watch.tick();
    await flush();
    expect(sink.close).not.toHaveBeenCalled();
  });

  it('ends the share at the host\'s end message, without waiting for the listing', async () => {
    const { runtime, channel, calls, sink, decoders, watch } = setup();
    const share = await startNativeScreenShare('display:1', runtime);
    let ended = false;
    void share.ended.then(() => (ended = true));
    channel.deliver(key(0));
    channel.deliver({ end: true });
    await flush();
    expect(ended).toBe(true);
    expect(calls).toEqual(['start_screen_capture', 'stop_screen_capture']);
    expect(sink.close).toHaveBeenCalledTimes(1);
    expect(watch.cancelled).toHaveBeenCalledTimes(1);
    channel.deliver(delta(1));
    expect(decodedOf(decoders[0])).toEqual(['key@0']);
  });

  it('ends a share whose source ended before the start was answered, and watches nothing', async () => {
    const { runtime, channel, watch } = setup();
    const answering = runtime.invoke;
    runtime.invoke = async (cmd, args) => {
      if (cmd === 'start_screen_capture') channel.deliver({ end: true });
      return answering(cmd, args);
    };
    const share = await startNativeScreenShare('display:1', runtime);
    let ended = false;
    void share.ended.then(() => (ended = true));
    await flush();
    expect(ended).toBe(true);
    expect(watch.every).toBe(0);
  });

  it('is no longer watched once the user stops', async () => {
    const { runtime, watch } = setup();
    const share = await startNativeScreenShare('display:1', runtime);
    share.stop();
    expect(watch.cancelled).toHaveBeenCalledTimes(1);
  });
});
