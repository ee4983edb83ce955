import { describe, expect, it } from 'vitest';
import { canCaptureNatively, type CaptureEnvironment } from './captureSupport';
import { chunkInitOf, decodeFrameData, isEndMessage } from './frameData';
import { decoderConfigs, nextFrameStep, type FrameStep, type GateState } from './framePipeline';
import { isShareCancel, SHARE_CANCELLED } from './nativeShare';
import { shareOverlayOptions } from './shareOverlay';

const bytes = (...values: number[]) => new Uint8Array(values);

describe('decodeFrameData', () => {
  it.each<[string, Uint8Array | null]>([
    ['', bytes()],
    ['AA==', bytes(0)],
    ['AAE=', bytes(0, 1)],
    ['AAAAAWc=', bytes(0, 0, 0, 1, 0x67)],
    ['+/8=', bytes(0xfb, 0xff)],
    // Not standard base64: missing padding, URL alphabet, whitespace, stray characters.
    ['AA', null],
    ['AAE', null],
    ['-_8=', null],
    ['AA AA', null],
    ['AAAA\n', null],
    ['A===', null],
    ['AA=A', null],
    ['é', null],
  ])('%j', (text, expected) => {
    expect(decodeFrameData(text)).toEqual(expected);
  });
});

describe('chunkInitOf', () => {
  it.each<[string, unknown, ReturnType<typeof chunkInitOf>]>([
    ['a key frame', { k: true, t: 0, d: 'AAAAAWc=' }, { type: 'key', timestamp: 0, data: bytes(0, 0, 0, 1, 0x67) }],
    ['a delta frame', { k: false, t: 33_333, d: 'AQ==' }, { type: 'delta', timestamp: 33_333, data: bytes(1) }],
    ['microseconds past 32 bits', { k: false, t: 5_000_000_000, d: 'AQ==' }, { type: 'delta', timestamp: 5_000_000_000, data: bytes(1) }],
    ['a fractional time rounded', { k: false, t: 10.6, d: 'AQ==' }, { type: 'delta', timestamp: 11, data: bytes(1) }],
    ['a negative time', { k: false, t: -1, d: 'AQ==' }, null],
    ['a time that is not finite', { k: false, t: Number.NaN, d: 'AQ==' }, null],
    ['a time as text', { k: false, t: '1', d: 'AQ==' }, null],
    ['invalid base64', { k: true, t: 0, d: 'A' }, null],
    ['an empty access unit', { k: true, t: 0, d: '' }, null],
    ['a missing key mark', { t: 0, d: 'AQ==' }, null],
    ['not an object', 'frame', null],
    ['null', null, null],
  ])('%s', (_name, message, expected) => {
    expect(chunkInitOf(message)).toEqual(expected);
  });

});

describe('isEndMessage', () => {
  it.each<[string, unknown, boolean]>([
    ['the host\'s end message', { end: true }, true],
    ['a key frame', { k: true, t: 0, d: 'AAAAAWc=' }, false],
    ['an end that is not true', { end: 1 }, false],
    ['an end as text', { end: 'true' }, false],
    ['null', null, false],
    ['a text', 'end', false],
  ])('%s', (_name, message, expected) => {
    expect(isEndMessage(message)).toBe(expected);
  });

  it('is never a frame', () => {
    expect(chunkInitOf({ end: true })).toBeNull();
  });
});

describe('isShareCancel', () => {
  it('knows the host\'s text for a cancelled desktop dialog', () => {
    expect(SHARE_CANCELLED).toBe('已取消屏幕共享');
  });

  it.each<[string, unknown, boolean]>([
    ['the host\'s text', '已取消屏幕共享', true],
    ['the host\'s text as an error', new Error('已取消屏幕共享'), true],
    ['another refusal', '桌面未能开始屏幕共享', false],
    ['a text that only contains it', '无法共享屏幕：已取消屏幕共享', false],
    ['the engine\'s refusal', new DOMException('Permission denied', 'NotAllowedError'), false],
    ['nothing', undefined, false],
  ])('%s → %s', (_name, reason, expected) => {
    expect(isShareCancel(reason)).toBe(expected);
  });
});

describe('nextFrameStep', () => {
  it.each<[GateState, boolean, FrameStep]>([
    [{ stopped: false, decoding: false }, false, 'drop'],
    [{ stopped: false, decoding: false }, true, 'configure-and-decode'],
    [{ stopped: false, decoding: true }, false, 'decode'],
    [{ stopped: false, decoding: true }, true, 'decode'],
    [{ stopped: true, decoding: true }, true, 'drop'],
    [{ stopped: true, decoding: false }, true, 'drop'],
  ])('%j, key %s → %s', (state, isKeyFrame, expected) => {
    expect(nextFrameStep(state, isKeyFrame)).toBe(expected);
  });

  it('tries hardware first, then without the preference', () => {
    expect(decoderConfigs(true)).toEqual([
      { codec: 'avc1.42E034', optimizeForLatency: true, hardwareAcceleration: 'prefer-hardware' },
      { codec: 'avc1.42E034', optimizeForLatency: true },
    ]);
    expect(decoderConfigs(false)).toEqual([{ codec: 'avc1.42E034', optimizeForLatency: true }]);
  });
});

describe('native capture or the browser display capture', () => {
  const capable: CaptureEnvironment = {
    inDesktopHost: true,
    hasVideoDecoder: true,
    hasEncodedVideoChunk: true,
    hasTrackGenerator: true,
    hasCanvasCaptureStream: true,
  };

  it.each<[string, Partial<CaptureEnvironment>, boolean]>([
    ['inside the host with everything', {}, true],
    ['with canvas capture but no track generator', { hasTrackGenerator: false }, true],
    ['with a track generator but no canvas capture', { hasCanvasCaptureStream: false }, true],
    ['in a plain browser', { inDesktopHost: false }, false],
    ['without a video decoder', { hasVideoDecoder: false }, false],
    ['without encoded video chunks', { hasEncodedVideoChunk: false }, false],
    ['with neither a track generator nor canvas capture', { hasTrackGenerator: false, hasCanvasCaptureStream: false }, false],
  ])('%s', (_name, change, expected) => {
    expect(canCaptureNatively({ ...capable, ...change })).toBe(expected);
  });
});

describe('shareOverlayOptions', () => {
  it.each<[number, number]>([
    [1920, 852],
    [1366, 575],
    [217, 1],
    [216, 0],
    [100, 0],
  ])('on a screen %i wide sits at x %i', (availableWidth, x) => {
    expect(shareOverlayOptions(availableWidth).x).toBe(x);
  });

  it('is a small undecorated pill on top, outside the taskbar, not taking the focus', () => {
    expect(shareOverlayOptions(1920)).toEqual({
      url: 'index.html?overlay=share',
      title: '屏幕共享中',
      width: 216,
      height: 48,
      x: 852,
      y: 18,
      resizable: false,
      decorations: false,
      transparent: false,
      alwaysOnTop: true,
      skipTaskbar: true,
      shadow: true,
      focus: false,
    });
  });
});
