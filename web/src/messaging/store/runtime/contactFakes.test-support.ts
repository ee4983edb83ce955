// A signed-in controller for the contact, group and settings tests: a small account with
// friends, a pending request, friend and conversation groups, a group and a block list.

import { afterEach, beforeEach, vi } from 'vitest';
import type { Conversation, FriendGroup, Member } from '../../api';
import { conv, request, user } from '../fixtures.test-support';
import { installFakeServer, startController } from './fakes.test-support';
export { deferred } from '../../../deferred.test-support';

export const flush = () => vi.advanceTimersByTimeAsync(0);

export function useContactFakes() {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });
}

/** A reply the test releases when it wants. */
export const friendGroups = (): FriendGroup[] => [
  { id: 'fg1', name: '同事', sortOrder: 1 },
  { id: 'fg2', name: '家人', sortOrder: 2 },
  { id: 'fg3', name: '同学', sortOrder: 3 },
];

export const members = (): Member[] => [
  { ...user('me'), role: 'owner', muteUntil: null },
  { ...user('u2'), role: 'admin', muteUntil: null },
  { ...user('u3'), role: 'member', muteUntil: null },
];

export const group = (extra: Partial<Conversation> = {}): Conversation =>
  conv('g1', { type: 'group', name: '周末爬山', ownerId: 'me', searchable: true, muteAll: false, ...extra });

export async function signedInContacts() {
  const me = user('me', { signature: '今天也要加油' });
  const fake = installFakeServer({
    'GET /api/me': () => ({ user: me }),
    'GET /api/friends': () => ({ friends: [user('u2', { remark: '老王' }), user('u3')] }),
    'GET /api/friends/requests': () => ({ incoming: [{ ...request('r1', 'u4', 'me'), to: me }], outgoing: [] }),
    'GET /api/conversations': () => ({ conversations: [conv('c1', { peer: user('u2') }), group()] }),
    'GET /api/friend-groups': () => ({ groups: friendGroups(), assignments: { u2: ['fg1'] } }),
    'GET /api/conversation-groups': () => ({
      groups: [
        { id: 'cg1', name: '工作', sortOrder: 1 },
        { id: 'cg2', name: '生活', sortOrder: 2 },
      ],
      assignments: {},
    }),
    'GET /api/blocks': () => ({ users: [user('u9')] }),
    'GET /api/conversations/g1/members': () => ({ members: members() }),
  });
  const s = startController();
  s.controller.start();
  await flush();
  const state = () => s.store.getState();
  return { ...s, fake, state, me: () => state().users.me! };
}

/** Settles the action's promise into its error, or null when it succeeded. */
export async function errorOf(action: Promise<unknown>): Promise<unknown> {
  return action.then(
    () => null,
    (error: unknown) => error,
  );
}
