import { describe, expect, it, vi } from 'vitest';
import type { WsEvent } from '../../events';
import { at, conv, msg, request, user } from '../fixtures.test-support';
import { messagesOf, type ChatState } from '../state';
import { flush, group, signedInContacts, useContactFakes } from './contactFakes.test-support';

useContactFakes();

/** Signed in with an outgoing request, c1's newest page, its pins, g1's members and g1's join requests loaded. */
async function loaded() {
  const s = await signedInContacts();
  const incoming = s.state().incoming;
  s.fake.route('GET /api/friends/requests', () => ({ incoming, outgoing: [request('r3', 'me', 'u5')] }));
  s.socket().emit({ type: 'reconnected' });
  await flush();
  const pinnedM2 = msg('m2', 2, { pinned: { by: 'u2', at: at(5) } });
  s.fake.route('GET /api/conversations/c1/messages', () => ({ messages: [msg('m1', 1), pinnedM2], hasMore: false }));
  s.fake.route('GET /api/conversations/c1/pins', () => ({ messages: [pinnedM2] }));
  s.fake.route('GET /api/conversations/g1/join-requests', () => ({ requests: [] }));
  s.actions.selectConversation('c1');
  await Promise.all([s.actions.loadPins('c1'), s.actions.loadMembers('g1'), s.actions.loadJoinRequests('g1')]);
  await flush();
  return s;
}

const held = (state: ChatState, id: string) => messagesOf(state, 'c1').get(id);
const pin = { by: 'me', at: at(9) };
const reactions = [{ emoji: '👍', count: 1, userIds: ['u2'] }];
const newcomer = user('u7', { name: '新朋友' });
const joinRequest = { id: 'j1', conversationId: 'g1', user: user('u8'), createdAt: at(3) };

describe('live events become state', () => {
  it.each<[string, WsEvent[], (state: ChatState) => unknown, unknown]>([
    [
      'conversation.upsert puts a new conversation with its peer and orders it',
      [{ type: 'conversation.upsert', conversation: conv('c7', { peer: newcomer, lastMessage: { text: '', at: at(50), senderId: 'u7' } }) }],
      (state) => [state.convOrder[0], state.users.u7?.name],
      ['c7', '新朋友'],
    ],
    [
      'conversation.upsert replaces a held one whole',
      [{ type: 'conversation.upsert', conversation: group({ name: '改名了', unread: 3 }) }],
      (state) => [state.conversations.get('g1')?.name, state.conversations.get('g1')?.unread],
      ['改名了', 3],
    ],
    [
      'friend.request puts the request first with its users',
      [{ type: 'friend.request', request: request('r2', 'u7', 'me') }],
      (state) => [state.incoming.map((r) => r.id), state.users.u7?.id],
      [['r2', 'r1'], 'u7'],
    ],
    [
      'friend.accepted adds the friend and the conversation and drops their requests',
      [{ type: 'friend.accepted', friend: user('u4'), conversation: conv('c4', { peer: user('u4') }) }],
      (state) => [state.friendIds.includes('u4'), state.incoming.length, state.conversations.has('c4')],
      [true, 0, true],
    ],
    [
      'friend.request.handled removes my outgoing request',
      [{ type: 'friend.request.handled', requestId: 'r3' }],
      (state) => [state.incoming.map((r) => r.id), state.outgoing],
      [['r1'], []],
    ],
    [
      'presence updates the user and the peer of their conversation',
      [{ type: 'presence', userId: 'u2', online: true }],
      (state) => [state.users.u2?.online, state.conversations.get('c1')?.peer?.online],
      [true, true],
    ],
    [
      'user.updated replaces the user record',
      [{ type: 'user.updated', user: user('u3', { name: '新名字', signature: '忙' }) }],
      (state) => [state.users.u3?.name, state.users.u3?.signature],
      ['新名字', '忙'],
    ],
    [
      'conversation.join-request lists it first and raises the group badge once',
      [{ type: 'conversation.join-request', request: joinRequest }, { type: 'conversation.join-request', request: joinRequest }],
      (state) => [state.joinRequests.g1?.map((r) => r.id), state.joinReqBadge.g1, state.users.u8?.id],
      [['j1'], 1, 'u8'],
    ],
    [
      'message.pinned pins the held message and puts it first among the pins',
      [{ type: 'message.pinned', conversationId: 'c1', message: msg('m1', 1, { pinned: pin }) }],
      (state) => [held(state, 'm1')?.pinned, state.pins.c1?.map((m) => m.id)],
      [pin, ['m1', 'm2']],
    ],
    [
      'message.unpinned unpins the held message and drops it from the pins',
      [{ type: 'message.unpinned', conversationId: 'c1', messageId: 'm2' }],
      (state) => [held(state, 'm2')?.pinned, state.pins.c1],
      [null, []],
    ],
    [
      'message.updated replaces the held message whole',
      [{ type: 'message.updated', conversationId: 'c1', message: msg('m2', 2, { recalled: true, text: '' }) }],
      (state) => [held(state, 'm2')?.recalled, held(state, 'm2')?.text],
      [true, ''],
    ],
    [
      'message.reaction sets the reactions, and a missing list removes them',
      [
        { type: 'message.reaction', conversationId: 'c1', messageId: 'm1', reactions },
        { type: 'message.reaction', conversationId: 'c1', messageId: 'm2', reactions },
        { type: 'message.reaction', conversationId: 'c1', messageId: 'm2', reactions: undefined as never },
      ],
      (state) => [held(state, 'm1')?.reactions, held(state, 'm2') && 'reactions' in held(state, 'm2')!],
      [reactions, false],
    ],
  ])('%s', async (_case, events, read, expected) => {
    const s = await loaded();
    for (const event of events) s.socket().emit(event);
    s.runFrame();
    expect(read(s.state())).toEqual(expected);
  });

  it.each([
    ['reloads the members of a group whose list is loaded', 'g1', 1],
    ['leaves the members of others unloaded', 'c1', 0],
  ])('conversation.upsert %s', async (_case, convId, requests) => {
    const s = await loaded();
    const key = `GET /api/conversations/${convId}/members`;
    const before = s.fake.count(key);
    s.socket().emit({ type: 'conversation.upsert', conversation: convId === 'g1' ? group() : conv('c1', { peer: user('u2') }) });
    await flush();
    expect(s.fake.count(key) - before).toBe(requests);
  });
});

describe('message.new', () => {
  it('in the open conversation lands with its read mark and the end of typing as one change', async () => {
    const s = await loaded();
    s.actions.setChatVisible(true);
    s.socket().emit({ type: 'typing', conversationId: 'c1', userId: 'u2' });
    const told = vi.fn();
    s.store.subscribe(told);
    const message = msg('m3', 3);
    s.socket().emit({ type: 'message.new', message, conversation: conv('c1', { unread: 1, lastMessage: { text: 'n', at: at(3), senderId: 'u2' } }) });
    expect(told).toHaveBeenCalledTimes(1);
    const state = s.state();
    expect([held(state, 'm3')?.id, state.conversations.get('c1')?.unread, state.typing.c1]).toEqual(['m3', 0, undefined]);
  });
});

describe('per-user events wait for the next frame', () => {
  const presence = (online: boolean): WsEvent => ({ type: 'presence', userId: 'u2', online });

  it('a burst is applied at the next frame as one change, in the order it came', async () => {
    const s = await loaded();
    const before = s.state();
    const told = vi.fn();
    s.store.subscribe(told);
    for (let k = 0; k < 100; k++) s.socket().emit(presence(k % 2 === 0));
    s.socket().emit({ type: 'user.updated', user: user('u3', { name: '新名字' }) });
    expect(s.state()).toBe(before);
    expect(s.runFrame()).toBe(1);
    expect(told).toHaveBeenCalledTimes(1);
    expect([s.state().users.u2?.online, s.state().conversations.get('c1')?.peer?.online, s.state().users.u3?.name]).toEqual([
      false,
      false,
      '新名字',
    ]);
    expect(s.runFrame()).toBe(0);
  });

  it('a burst that ends where it began changes nothing', async () => {
    const s = await loaded();
    const before = s.state();
    const told = vi.fn();
    s.store.subscribe(told);
    s.socket().emit(presence(true));
    s.socket().emit(presence(false));
    s.runFrame();
    expect(told).not.toHaveBeenCalled();
    expect(s.state()).toBe(before);
  });

  it('reaches the listeners at once', async () => {
    const s = await loaded();
    const seen = vi.fn();
    s.actions.onWsEvent(seen);
    s.socket().emit(presence(true));
    expect(seen).toHaveBeenCalledWith(presence(true));
  });

  it('another event applies the held ones first', async () => {
    const s = await loaded();
    s.socket().emit(presence(true));
    s.socket().emit({ type: 'conversation.upsert', conversation: conv('c1', { peer: user('u2', { online: false }) }) });
    expect([s.state().users.u2?.online, s.state().conversations.get('c1')?.peer?.online]).toEqual([false, false]);
    s.runFrame();
    expect(s.state().conversations.get('c1')?.peer?.online).toBe(false);
  });

  it('a stopped store drops what it held', async () => {
    const s = await loaded();
    const before = s.state();
    s.socket().emit(presence(true));
    s.controller.stop();
    s.runFrame();
    expect(s.state().users.u2).toBe(before.users.u2);
  });
});
