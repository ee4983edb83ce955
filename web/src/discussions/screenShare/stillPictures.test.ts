import { describe, expect, it } from 'vitest';
import { STILL_PICTURE_INTERVAL_US, writesDecodedFrame } from './stillPictures';

describe('writesDecodedFrame', () => {
  it.each([
    ['a changed picture right after the last written', false, 1_000, 1_001, true],
    ['a changed picture as the first frame', false, null, 0, true],
    ['a still picture as the first frame', true, null, 0, true],
    ['a still picture within the interval', true, 1_000, 1_000 + STILL_PICTURE_INTERVAL_US - 1, false],
    ['a still picture an interval after the last written', true, 1_000, 1_000 + STILL_PICTURE_INTERVAL_US, true],
    ['a still picture stamped before the last written (a restarted clock)', true, 5_000_000, 10, true],
  ])('%s: %s', (_case, still, lastWrittenUs, timestampUs, written) => {
    expect(writesDecodedFrame(still, lastWrittenUs, timestampUs)).toBe(written);
  });
});
