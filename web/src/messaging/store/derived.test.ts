import { describe, expect, it } from 'vitest';
import { createDerivations } from './derived';
import { user } from './fixtures.test-support';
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
