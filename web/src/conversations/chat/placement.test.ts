import { describe, expect, it } from 'vitest';
import {
  appendedAtEnd,
  decidePlacement,
  INITIAL_MEMORY,
  isAtBottom,
  type TimelineMemory,
  type TimelineSnapshot,
} from './placement';

const SHOWN: TimelineMemory = {
  convId: 'c1',
  firstId: 'm1',
  lastId: 'm9',
  count: 9,
  contentHeight: 1000,
  scrollTop: 600,
  historyOpen: false,
  jumpNonce: 3,
  atBottom: true,
  drawnFirstId: 'm1',
  anchor: null,
};

function snapshot(extra: Partial<TimelineSnapshot> = {}): TimelineSnapshot {
  return {
    convId: 'c1',
    firstId: 'm1',
    lastId: 'm9',
    count: 9,
    historyOpen: false,
    jump: null,
    lastIsMine: false,
    lastIsMyPending: false,
    contentHeight: 1000,
    drawnFirstId: 'm1',
    anchorShift: null,
    ...extra,
  };
}

describe('timeline placement', () => {
  it.each<[string, TimelineMemory, TimelineSnapshot, ReturnType<typeof decidePlacement>]>([
    ['a new jump wins over everything', SHOWN, snapshot({ convId: 'c2', jump: { nonce: 4, messageId: 'm5' } }), { kind: 'jump', messageId: 'm5' }],
    ['a handled jump is not repeated', SHOWN, snapshot({ jump: { nonce: 3, messageId: 'm5' } }), { kind: 'none' }],
    ['opening another conversation', SHOWN, snapshot({ convId: 'c2', firstId: 'x1', lastId: 'x5' }), { kind: 'settleAtBottom' }],
    ['the first page arrives', { ...SHOWN, firstId: null, lastId: null, count: 0 }, snapshot(), { kind: 'settleAtBottom' }],
    ['the latest page replaces a history window', { ...SHOWN, historyOpen: true }, snapshot({ firstId: 'm40', lastId: 'm90' }), { kind: 'settleAtBottom' }],
    ['someone writes while I read at the bottom', SHOWN, snapshot({ lastId: 'm10', count: 10 }), { kind: 'settleAtBottom' }],
    ['someone writes while I read above', { ...SHOWN, atBottom: false }, snapshot({ lastId: 'm10', count: 10 }), { kind: 'showNewBelow' }],
    ['I write while reading above', { ...SHOWN, atBottom: false }, snapshot({ lastId: 'm10', lastIsMine: true }), { kind: 'settleAtBottom' }],
    ['a newer page loads into the history window', { ...SHOWN, historyOpen: true }, snapshot({ lastId: 'm20', historyOpen: true }), { kind: 'none' }],
    ['I send inside a history window', { ...SHOWN, historyOpen: true, atBottom: false }, snapshot({ lastId: 't1', historyOpen: true, lastIsMine: true, lastIsMyPending: true }), { kind: 'scrollToBottom' }],
    ['nothing moved', SHOWN, snapshot(), { kind: 'none' }],
  ])('%s', (_name, memory, now, placement) => {
    expect(decidePlacement(memory, now)).toEqual(placement);
  });

  // 90 rows shown (4565 px, 315 px visible) and the newest page of 30 (1586 px) replacing them,
  // or 30 rows (1586 px) and an older page of 30 prepended: the offset comes from the memory,
  // since the browser has moved it already (anchoring the rows, or lowering it to the new end).
  const NINETY: TimelineMemory = { ...SHOWN, firstId: 'm1', lastId: 'm90', count: 90, contentHeight: 4565, scrollTop: 4250 };
  const THIRTY: TimelineMemory = { ...SHOWN, firstId: 'm61', lastId: 'm90', count: 30, contentHeight: 1586, scrollTop: 1271 };
  const newestPage = snapshot({ firstId: 'm61', lastId: 'm90', count: 30, contentHeight: 1586 });
  const olderPage = snapshot({ firstId: 'm31', lastId: 'm90', count: 60, contentHeight: 3100 });
  it.each<[string, TimelineMemory, TimelineSnapshot, ReturnType<typeof decidePlacement>]>([
    ['an older page prepended while I read at the top', { ...THIRTY, scrollTop: 0, atBottom: false }, olderPage, { kind: 'holdPosition', top: 1514 }],
    ['an older page prepended while I read further down', { ...THIRTY, scrollTop: 300, atBottom: false }, olderPage, { kind: 'holdPosition', top: 1814 }],
    ['an older page prepended while I am at the bottom', THIRTY, olderPage, { kind: 'holdPosition', top: 2785 }],
    ['the newest page cuts the front while I am at the bottom', NINETY, newestPage, { kind: 'settleAtBottom' }],
    ['the newest page cuts the front while I read above the cut', { ...NINETY, scrollTop: 3500, atBottom: false }, newestPage, { kind: 'holdPosition', top: 521 }],
    ['the newest page cuts away the rows I read', { ...NINETY, scrollTop: 1000, atBottom: false }, newestPage, { kind: 'holdPosition', top: 0 }],
    // Drawn rows only: the older page joins at the top and as many rows are let go at the bottom,
    // so the content hardly grows; the row on screen moved down by the page's height.
    [
      'an older page drawn in front while rows are let go below',
      { ...THIRTY, scrollTop: 300, atBottom: false },
      { ...olderPage, contentHeight: 1600, drawnFirstId: 'm31', anchorShift: 1514 },
      { kind: 'holdPosition', top: 1814 },
    ],
  ])('first message changed, last did not: %s', (_name, memory, now, placement) => {
    expect(decidePlacement(memory, now)).toEqual(placement);
  });

  it.each<[string, TimelineSnapshot, ReturnType<typeof decidePlacement>]>([
    ['rows drawn above the screen hold it', snapshot({ drawnFirstId: 'm0', anchorShift: 2400 }), { kind: 'holdPosition', top: 3000 }],
    ['rows let go above the screen hold it', snapshot({ drawnFirstId: 'm3', anchorShift: -150 }), { kind: 'holdPosition', top: 450 }],
    ['a drawing moved away from the screen leaves it', snapshot({ drawnFirstId: 'm3', anchorShift: null }), { kind: 'none' }],
    ['rows drawn below move nothing', snapshot({ anchorShift: 0 }), { kind: 'none' }],
  ])('the list unchanged, the drawing moved: %s', (_name, now, placement) => {
    expect(decidePlacement(SHOWN, now)).toEqual(placement);
  });

  it('starts at the bottom before anything was shown', () => {
    expect(decidePlacement(INITIAL_MEMORY, snapshot())).toEqual({ kind: 'settleAtBottom' });
  });

  it('slides up only a message added at the end outside a history window', () => {
    expect(appendedAtEnd(SHOWN, snapshot({ lastId: 'm10', count: 10 }))).toBe(true);
    expect(appendedAtEnd(SHOWN, snapshot({ lastId: 'm10', count: 9 }))).toBe(false);
    expect(appendedAtEnd(SHOWN, snapshot({ lastId: 'm10', count: 10, historyOpen: true }))).toBe(false);
    expect(appendedAtEnd({ ...SHOWN, lastId: null }, snapshot({ count: 10 }))).toBe(false);
  });

  it.each([
    [1000, 600, 400, true],
    [1000, 521, 400, true],
    [1000, 520.5, 400, true],
    [1000, 520, 400, false],
    [1000, 0, 400, false],
  ])('content %d, offset %d, visible %d: at bottom %s', (content, top, visible, expected) => {
    expect(isAtBottom(content, top, visible)).toBe(expected);
  });
});
