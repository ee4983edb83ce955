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
  historyOpen: false,
  jumpNonce: 3,
  atBottom: true,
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
    ['an older page is prepended', SHOWN, snapshot({ firstId: 'm0', count: 29, contentHeight: 1600 }), { kind: 'holdPosition', by: 600 }],
    ['someone writes while I read at the bottom', SHOWN, snapshot({ lastId: 'm10', count: 10 }), { kind: 'settleAtBottom' }],
    ['someone writes while I read above', { ...SHOWN, atBottom: false }, snapshot({ lastId: 'm10', count: 10 }), { kind: 'showNewBelow' }],
    ['I write while reading above', { ...SHOWN, atBottom: false }, snapshot({ lastId: 'm10', lastIsMine: true }), { kind: 'settleAtBottom' }],
    ['a newer page loads into the history window', { ...SHOWN, historyOpen: true }, snapshot({ lastId: 'm20', historyOpen: true }), { kind: 'none' }],
    ['I send inside a history window', { ...SHOWN, historyOpen: true, atBottom: false }, snapshot({ lastId: 't1', historyOpen: true, lastIsMine: true, lastIsMyPending: true }), { kind: 'scrollToBottom' }],
    ['nothing moved', SHOWN, snapshot(), { kind: 'none' }],
  ])('%s', (_name, memory, now, placement) => {
    expect(decidePlacement(memory, now)).toEqual(placement);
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
