import { describe, expect, it } from 'vitest';
import { badgeCountsSignature, badgeText, grownBadgeKeys, sameBadgeCounts } from './badgeCounts';
import { isTopLayer, newDismissLayer, withLayer, withoutLayer } from './dismissStack';
import { placeMenu } from './menuPlacement';
import { ROW_ACTION_FALLBACK_ERROR, rowActionErrorText } from './rowActionError';

describe('dismiss stack', () => {
  const [a, b, c] = [newDismissLayer(), newDismissLayer(), newDismissLayer()];

  it.each([
    { name: 'push onto empty', run: () => withLayer([], a), expected: [a] },
    { name: 'a newer layer goes last', run: () => withLayer([a, b], c), expected: [a, b, c] },
    { name: 'an older layer pushed late goes under the newer ones', run: () => withLayer([b, c], a), expected: [a, b, c] },
    { name: 'a pushed layer is never doubled', run: () => withLayer([a, b], a), expected: [a, b] },
    { name: 'remove from the middle', run: () => withoutLayer([a, b, c], b), expected: [a, c] },
    { name: 'remove the top', run: () => withoutLayer([a, b, c], c), expected: [a, b] },
    { name: 'remove an absent layer', run: () => withoutLayer([a], b), expected: [a] },
  ])('$name', ({ run, expected }) => {
    expect(run()).toEqual(expected);
  });

  it.each([
    { name: 'nothing on an empty stack', stack: [], layer: a, top: false },
    { name: 'the only layer', stack: [a], layer: a, top: true },
    { name: 'not a covered layer', stack: [a, b], layer: a, top: false },
    { name: 'the last layer', stack: [a, b], layer: b, top: true },
  ])('isTopLayer: $name', ({ stack, layer, top }) => {
    expect(isTopLayer(stack, layer)).toBe(top);
  });
});

describe('placeMenu', () => {
  const viewport = { viewportWidth: 1000, viewportHeight: 700 };
  const size = { width: 160, height: 120 };

  it.each([
    { name: 'fits at the pointer', x: 100, y: 100, left: 100, top: 100, origin: 'left top' },
    { name: '10 px from the right edge opens to the left', x: 990, y: 100, left: 830, top: 100, origin: 'right top' },
    { name: 'touching the 4 px margin still fits', x: 836, y: 576, left: 836, top: 576, origin: 'left top' },
    { name: 'one px past the margin flips', x: 837, y: 577, left: 677, top: 457, origin: 'right bottom' },
    { name: 'near the bottom opens above', x: 100, y: 650, left: 100, top: 530, origin: 'left bottom' },
  ])('$name', ({ x, y, left, top, origin }) => {
    expect(placeMenu({ x, y, ...size, ...viewport })).toEqual({ left, top, transformOrigin: origin });
  });

  it('is pinned 4 px from the edge where neither side fits', () => {
    expect(placeMenu({ x: 100, y: 80, width: 300, height: 200, viewportWidth: 320, viewportHeight: 240 })).toEqual({
      left: 4,
      top: 4,
      transformOrigin: 'right bottom',
    });
  });
});

describe('badge counts', () => {
  it.each([
    [0, null],
    [-3, null],
    [Number.NaN, null],
    [1, '1'],
    [99, '99'],
    [100, '99+'],
    [12345, '99+'],
  ])('badgeText(%s) is %s', (count, text) => {
    expect(badgeText(count)).toBe(text);
  });

  type Counts = Record<string, number>;
  it.each<{ name: string; previous: Counts; next: Counts; grown: string[] }>([
    { name: 'a grown count', previous: { a: 1, b: 2 }, next: { a: 2, b: 2 }, grown: ['a'] },
    { name: 'a fallen count', previous: { a: 5 }, next: { a: 3 }, grown: [] },
    { name: 'a new key with a count', previous: {}, next: { a: 1, b: 0 }, grown: ['a'] },
    { name: 'a removed key', previous: { a: 1 }, next: {}, grown: [] },
  ])('grownBadgeKeys: $name', ({ previous, next, grown }) => {
    expect(grownBadgeKeys(previous, next)).toEqual(grown);
  });

  it.each<{ name: string; a: Record<string, number>; b: Record<string, number>; same: boolean }>([
    { name: 'the same pairs in another order', a: { a: 1, b: 2 }, b: { b: 2, a: 1 }, same: true },
    { name: 'a changed count', a: { a: 1 }, b: { a: 2 }, same: false },
    { name: 'a key more', a: { a: 1 }, b: { a: 1, b: 0 }, same: false },
    { name: 'another key', a: { a: 1 }, b: { b: 1 }, same: false },
  ])('sameBadgeCounts: $name', ({ a, b, same }) => {
    expect(sameBadgeCounts(a, b)).toBe(same);
  });

  it('signature ignores key order and tells apart keys that look alike', () => {
    expect(badgeCountsSignature({ a: 1, b: 2 })).toBe(badgeCountsSignature({ b: 2, a: 1 }));
    expect(badgeCountsSignature({ 'a:1,b': 2 })).not.toBe(badgeCountsSignature({ a: 1, b: 2 }));
  });
});

describe('rowActionErrorText', () => {
  const apiError = (message: string) => Object.assign(new Error(message), { name: 'ApiError' });

  it.each([
    { name: "the messaging server's message", error: apiError('你已被移出该群'), text: '你已被移出该群' },
    { name: 'an empty server message', error: apiError(''), text: ROW_ACTION_FALLBACK_ERROR },
    { name: 'any other error', error: new TypeError('x is undefined'), text: '操作失败，请稍后重试' },
    { name: 'a thrown text', error: 'boom', text: ROW_ACTION_FALLBACK_ERROR },
  ])('$name', ({ error, text }) => {
    expect(rowActionErrorText(error)).toBe(text);
  });
});
