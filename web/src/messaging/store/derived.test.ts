import { describe, expect, it } from 'vitest';
import type { ChatAction } from './actions';
import { createDerivations } from './derived';
import { conv, lists, user } from './fixtures.test-support';
import { KeyedTable } from './keyedTable';
import { chatReducer } from './reducer';
import { initialChatState, type ChatState } from './state';

const base: ChatState = {
  ...initialChatState,
  users: { u1: user('u1'), u2: user('u2'), stranger: user('stranger') },
  friendIds: ['u1', 'u2'],
  groupMeta: { g1: { id: 'g1', name: '同事', sortOrder: 1 } },
  groupOrder: ['g1'],
  friendGroup: { u1: ['g1'] },
};

describe('createDerivations', () => {
  it.each([
    ['a stranger comes online', { ...base.users, stranger: user('stranger', { online: true }) }, true],
    ['a friend comes online', { ...base.users, u2: user('u2', { online: true }) }, false],
  ])('keeps the friend list and its groups when %s: %s', (_, users, kept) => {
    const derive = createDerivations();
    const before = derive(base);
    const after = derive({ ...base, users });
    expect(after.friends === before.friends).toBe(kept);
    expect(after.groups === before.groups).toBe(kept);
  });
});

describe('getUser', () => {
  it.each<[string, Partial<ChatState>, boolean]>([
    ['another user comes online', { users: { ...base.users, u2: user('u2', { online: true }) } }, true],
    ['another user gets a remark', { remarks: { u2: '老二' } }, true],
    ['the user comes online', { users: { ...base.users, u1: user('u1', { online: true }) } }, false],
    ['the user gets a remark', { remarks: { u1: '老大' } }, false],
  ])('answers with the same view of a user when %s', (_, change, kept) => {
    const derive = createDerivations();
    const before = derive(base).getUser('u1');
    const after = derive({ ...base, ...change }).getUser('u1');
    expect(after === before).toBe(kept);
    expect(derive(base).getUser('ghost')).toBe(derive({ ...base, ...change }).getUser('ghost'));
  });
});

describe('badge totals', () => {
  it('add up numbers only, whatever the records hold', () => {
    const unread: unknown[] = [2, '99', 0, Number.NaN, null, -4, Number.POSITIVE_INFINITY, 3];
    const state: ChatState = {
      ...base,
      conversations: KeyedTable.from(unread.map((count, k) => [`c${k}`, conv(`c${k}`, { unread: count as number })] as const)),
      convOrder: unread.map((_, k) => `c${k}`),
      joinReqBadge: { g1: 1, g2: '5' as unknown as number, g3: 2 },
    };
    const derived = createDerivations()(state);
    expect([derived.totalUnread, derived.joinReqBadgeTotal]).toEqual([5, 3]);
  });
});

describe('the unread total', () => {
  const listed = [conv('a', { unread: 3 }), conv('b', { unread: 2, muted: true }), conv('c', { unread: 0, pinned: true })];
  const first: ChatAction = { type: 'BOOTSTRAP', me: user('me'), ...lists({ conversations: [...listed, conv('a', { unread: 5 })] }) };
  it.each<[string, ChatAction[], number]>([
    ['the first load, a later duplicate winning', [], 7],
    ['a conversation comes', [{ type: 'CONV_UPSERT', conversation: conv('d', { unread: 4 }) }], 11],
    ['a conversation changes its count', [{ type: 'CONV_UPSERT', conversation: conv('b', { unread: 9, muted: true }) }], 14],
    ['one is read', [{ type: 'READ_LOCAL', convId: 'a', seq: 1 }], 2],
    ['one goes', [{ type: 'CONV_REMOVED', convId: 'b' }], 5],
    [
      'a new one is given, read and taken again',
      [
        { type: 'CONV_UPSERT', conversation: conv('d', { unread: 4 }) },
        { type: 'READ_LOCAL', convId: 'd', seq: 1 },
        { type: 'CONV_UPSERT', conversation: conv('d', { unread: 1 }) },
        { type: 'CONV_REMOVED', convId: 'a' },
      ],
      3,
    ],
  ])('is the sum over the whole conversation table after %s', (_, actions, expected) => {
    const derive = createDerivations();
    const state = actions.reduce(chatReducer, chatReducer(initialChatState, first));
    expect(derive(state).totalUnread).toBe(expected);
  });
});
