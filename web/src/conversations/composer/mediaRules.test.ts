import { describe, expect, it } from 'vitest';
import { stickerRefusal, withStickerFirst, withoutSticker } from './stickerRules';
import {
  VIDEO_NO_DURATION_TEXT,
  VIDEO_TOO_LONG_TEXT,
  checkVideoDuration,
  thumbSeekTime,
  thumbnailSize,
  videoTooLarge,
} from './videoRules';
import {
  recordingTypeFor,
  shownElapsedSec,
  voiceDurationSec,
  voiceExtension,
  voiceFileName,
} from './voiceRules';

const MIB = 1024 * 1024;

describe('voice rules', () => {
  it.each([
    [300, 1],
    [1400, 1],
    [2900, 3],
    [2400, 2],
    [299_600, 300],
    [301_000, 300],
    [-5, 1],
  ])('%i ms recorded is sent as %i s', (elapsedMs, seconds) => {
    expect(voiceDurationSec(elapsedMs)).toBe(seconds);
  });

  it('the shown time rounds down', () => {
    expect(shownElapsedSec(2900)).toBe(2);
    expect(shownElapsedSec(300_000)).toBe(300);
  });

  it.each([
    ['audio/webm;codecs=opus', 'webm'],
    ['audio/mp4', 'm4a'],
    ['audio/ogg', 'audio'],
    ['', 'audio'],
  ])('type %j is stored as .%s', (type, extension) => {
    expect(voiceExtension(type)).toBe(extension);
  });

  it('names the file by the time', () => {
    expect(voiceFileName('audio/webm', 1_700_000_000_123)).toBe('语音消息-1700000000123.webm');
  });

  it('prefers opus in webm, else leaves the type to the recorder', () => {
    expect(recordingTypeFor(() => true)).toBe('audio/webm;codecs=opus');
    expect(recordingTypeFor(() => false)).toBeUndefined();
  });
});

describe('video rules', () => {
  it.each([
    [600.4, { ok: true, durationSec: 600 }],
    [600.6, { ok: false, message: VIDEO_TOO_LONG_TEXT }],
    [0.2, { ok: true, durationSec: 1 }],
    [0, { ok: false, message: VIDEO_NO_DURATION_TEXT }],
    [Number.POSITIVE_INFINITY, { ok: false, message: VIDEO_NO_DURATION_TEXT }],
    [Number.NaN, { ok: false, message: VIDEO_NO_DURATION_TEXT }],
  ])('duration %f', (duration, expected) => {
    expect(checkVideoDuration(duration)).toEqual(expected);
  });

  it('refuses only files above 20 MiB', () => {
    expect(videoTooLarge(19 * MIB)).toBe(false);
    expect(videoTooLarge(20 * MIB)).toBe(false);
    expect(videoTooLarge(21 * MIB)).toBe(true);
  });

  it.each([
    [1920, 1080, 640, 360],
    [1080, 1920, 360, 640],
    [320, 240, 320, 240],
    [6400, 1, 640, 1],
  ])('a %ix%i frame is drawn at %ix%i', (width, height, thumbWidth, thumbHeight) => {
    expect(thumbnailSize(width, height)).toEqual({ width: thumbWidth, height: thumbHeight });
  });

  it('seeks to 0.1 s or the end of a shorter video', () => {
    expect(thumbSeekTime(12)).toBe(0.1);
    expect(thumbSeekTime(0.05)).toBe(0.05);
  });
});

describe('sticker rules', () => {
  const sticker = (id: string) => ({ id, uploadId: `u${id}`, url: `/s/${id}`, width: 1, height: 1 });

  it.each([
    [{ type: 'text/plain', size: 10 }, '只能添加图片为表情'],
    [{ type: 'image/png', size: 25 * MIB }, '图片超过 20MB，无法添加为表情'],
    [{ type: 'image/gif', size: 20 * MIB }, null],
  ])('%j', (file, refusal) => {
    expect(stickerRefusal(file)).toBe(refusal);
  });

  it('puts a new sticker first and drops an older copy', () => {
    const list = [sticker('a'), sticker('b')];
    expect(withStickerFirst(list, sticker('b')).map((entry) => entry.id)).toEqual(['b', 'a']);
    expect(withStickerFirst(list, sticker('c')).map((entry) => entry.id)).toEqual(['c', 'a', 'b']);
    expect(withoutSticker(list, 'a').map((entry) => entry.id)).toEqual(['b']);
  });
});
