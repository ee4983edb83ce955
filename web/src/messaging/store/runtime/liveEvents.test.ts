import { describe, expect, it, vi } from 'vitest';
import type { WsEvent } from '../../events';
import { at, conv, msg, plainState, request, user } from '../fixtures.test-support';
import { messagesOf, type ChatState } from '../state';
import { flush, group, signedInContacts, useContactFakes } from './contactFakes.test-support';
import { TYPING_CLEAR_MS } from './runtime';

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
    s.socket().emit({ type: 'conversation.upsert', conversation: convId === 'g1' ? group({ name: '又改了' }) : conv('c1', { peer: user('u2') }) });
    s.runFrame();
    await flush();
    expect(s.fake.count(key) - before).toBe(requests);
  });
});

describe('message.new', () => {
  it('in the open conversation lands with its read mark and the end of typing as one change', async () => {
    const s = await loaded();
    s.actions.setChatVisible(true);
    s.socket().emit({ type: 'typing', conversationId: 'c1', userId: 'u2' });
    s.runFrame();
    const told = vi.fn();
    s.store.subscribe(told);
    const message = msg('m3', 3);
    s.socket().emit({ type: 'message.new', message, conversation: conv('c1', { unread: 1, lastMessage: { text: 'n', at: at(3), senderId: 'u2' } }) });
    expect(told).not.toHaveBeenCalled();
    s.runFrame();
    expect(told).toHaveBeenCalledTimes(1);
    const state = s.state();
    expect([held(state, 'm3')?.id, state.conversations.get('c1')?.unread, state.typing.c1]).toEqual(['m3', 0, undefined]);
  });
});

describe('live events wait for the next frame', () => {
  const presence = (online: boolean): WsEvent => ({ type: 'presence', userId: 'u2', online });
  const preview = (seq: number) => ({ text: `text-m${seq}`, at: at(seq), senderId: 'u2' });
  const arrives = (seq: number, convId = 'c1'): WsEvent => ({
    type: 'message.new',
    message: msg(`${convId}-m${seq}`, seq, { conversationId: convId }),
    conversation: convId === 'g1' ? group({ unread: seq, lastMessage: preview(seq) }) : conv(convId, { peer: user('u2'), unread: seq, lastMessage: preview(seq) }),
  });
  const burst = (count: number) => Array.from({ length: count }, (_, k) => arrives(3 + k));
  const reads = (s: Awaited<ReturnType<typeof loaded>>) =>
    s.fake.sent.filter((sent) => sent.path === '/api/conversations/c1/read').map((sent) => sent.body);

  it.each([
    [1, 1],
    [2, 1],
    [2_000, 1],
    [2_000, 300],
    [2_000, 2_000],
  ])('%i messages into the open conversation, a frame every %i: one change and one read request per frame', async (count, perFrame) => {
    const s = await loaded();
    s.actions.setChatVisible(true);
    await flush();
    const readsBefore = reads(s).length;
    const told = vi.fn();
    s.store.subscribe(told);
    const events = burst(count);
    let frames = 0;
    events.forEach((event, k) => {
      s.socket().emit(event);
      if ((k + 1) % perFrame === 0) frames += s.runFrame();
    });
    expect(told).toHaveBeenCalledTimes(frames);
    frames += s.runFrame();
    await flush();
    expect(frames).toBe(Math.ceil(count / perFrame));
    expect(told).toHaveBeenCalledTimes(frames);
    expect(messagesOf(s.state(), 'c1')).toHaveLength(2 + count);
    expect(s.state().conversations.get('c1')).toMatchObject({ unread: 0, myLastReadSeq: 2 + count });
    expect(reads(s).slice(readsBefore)).toHaveLength(frames);
    expect(reads(s).at(-1)).toEqual({ seq: 2 + count });
  });

  it.each<[string, WsEvent[]]>([
    ['a message and then its recall', [arrives(3), { type: 'message.updated', conversationId: 'c1', message: msg('c1-m3', 3, { recalled: true, text: '' }) }]],
    [
      'a recall before its message, then the message',
      [{ type: 'message.updated', conversationId: 'c1', message: msg('c1-m3', 3, { recalled: true, text: '' }) }, arrives(3)],
    ],
    [
      'reactions and pins of a message of the same frame',
      [
        arrives(3),
        { type: 'message.reaction', conversationId: 'c1', messageId: 'c1-m3', reactions },
        { type: 'message.pinned', conversationId: 'c1', message: msg('c1-m3', 3, { pinned: pin }) },
        arrives(4),
        { type: 'message.reaction', conversationId: 'c1', messageId: 'c1-m3', reactions: [] },
        { type: 'message.unpinned', conversationId: 'c1', messageId: 'm2' },
      ],
    ],
    [
      'read receipts between messages',
      [arrives(3), { type: 'conversation.read', conversationId: 'c1', userId: 'u2', seq: 3 }, arrives(4), { type: 'conversation.read', conversationId: 'c1', userId: 'u2', seq: 1 }],
    ],
    [
      'conversation upserts between messages',
      [arrives(3), { type: 'conversation.upsert', conversation: conv('c1', { peer: user('u2'), name: '改名', unread: 9 }) }, arrives(4, 'g1'), { type: 'conversation.upsert', conversation: group({ name: '新群名' }) }],
    ],
    ['a conversation removed between its messages', [arrives(3), { type: 'conversation.removed', conversationId: 'c1' }, arrives(4)]],
    ['typing, then the typist’s message', [{ type: 'typing', conversationId: 'c1', userId: 'u2' }, arrives(3)]],
    ['a message, then its sender typing again', [arrives(3), { type: 'typing', conversationId: 'c1', userId: 'u2' }]],
    [
      'presence around a conversation record',
      [presence(true), { type: 'conversation.upsert', conversation: conv('c1', { peer: user('u2', { online: false }) }) }, presence(true), presence(false), presence(true)],
    ],
    ['friend and moment news between messages', [arrives(3), { type: 'friend.removed', userId: 'u2' }, { type: 'moment.new', post: {} as never }, arrives(4)]],
  ])('%s: one frame ends where one frame per event ends', async (_case, events) => {
    const [oneByOne, together] = [await loaded(), await loaded()];
    for (const s of [oneByOne, together]) s.actions.setChatVisible(true);
    await flush();
    const told = vi.fn();
    together.store.subscribe(told);
    for (const event of events) {
      oneByOne.socket().emit(event);
      oneByOne.runFrame();
      together.socket().emit(event);
    }
    together.runFrame();
    expect(told).toHaveBeenCalledTimes(1);
    await flush();
    expect(plainState(together.state())).toEqual(plainState(oneByOne.state()));
  });

  it('a reopen applies what came before it, then refreshes', async () => {
    const s = await loaded();
    const conversations = s.fake.count('GET /api/conversations');
    s.socket().emit(arrives(3));
    s.socket().emit({ type: 'reconnected' });
    expect(held(s.state(), 'c1-m3')).toBeDefined();
    await flush();
    expect(s.fake.count('GET /api/conversations')).toBe(conversations + 1);
  });

  it('a burst of presence is applied as it comes, in the order it came, and told at the next frame as one change', async () => {
    const s = await loaded();
    const told = vi.fn();
    s.store.subscribe(told);
    for (let k = 0; k < 100; k++) s.socket().emit(presence(k % 2 === 0));
    s.socket().emit({ type: 'user.updated', user: user('u3', { name: '新名字' }) });
    const now = s.state();
    expect([now.users.u2?.online, now.conversations.get('c1')?.peer?.online, now.users.u3?.name]).toEqual([false, false, '新名字']);
    expect(told).not.toHaveBeenCalled();
    expect(s.runFrame()).toBe(1);
    expect(told).toHaveBeenCalledTimes(1);
    expect(s.state()).toBe(now);
    expect(s.runFrame()).toBe(0);
  });

  it('typing that ends together in many conversations ends in one change, told at the next frame', async () => {
    const s = await loaded();
    for (const conversationId of ['c1', 'g1', 'c1', 'g1']) s.socket().emit({ type: 'typing', conversationId, userId: 'u2' });
    s.runFrame();
    const told = vi.fn();
    s.store.subscribe(told);
    await vi.advanceTimersByTimeAsync(TYPING_CLEAR_MS);
    expect(s.state().typing).toEqual({});
    expect(told).not.toHaveBeenCalled();
    expect(s.runFrame()).toBe(1);
    expect(told).toHaveBeenCalledTimes(1);
  });

  it('reaches the listeners at once', async () => {
    const s = await loaded();
    const seen = vi.fn();
    s.actions.onWsEvent(seen);
    s.socket().emit(presence(true));
    expect(seen).toHaveBeenCalledWith(presence(true));
  });

  it('a stopped store sends none of what its last frame asked for, and takes no more events', async () => {
    const s = await loaded();
    s.actions.setChatVisible(true);
    await flush();
    const readsBefore = reads(s).length;
    const socket = s.socket();
    socket.emit(arrives(3));
    s.controller.stop();
    socket.emit(arrives(4));
    s.runFrame();
    await flush();
    expect(reads(s)).toHaveLength(readsBefore);
    expect([held(s.state(), 'c1-m3')?.id, held(s.state(), 'c1-m4')]).toEqual(['c1-m3', undefined]);
  });
});

describe('a listener of an event sees the state the events before it left, in the same frame', () => {
  const from = (sender: string, seq: number, convId = 'c1'): WsEvent => ({
    type: 'message.new',
    message: msg(`${convId}-m${seq}`, seq, { conversationId: convId, senderId: sender }),
    conversation: convId === 'g1' ? group({ unread: 1 }) : conv(convId, { peer: user('u2'), unread: 1 }),
  });

  it.each<[string, WsEvent[], (state: ChatState) => unknown, unknown]>([
    [
      'a rename, then a message from the renamed user',
      [{ type: 'user.updated', user: user('u3', { name: '新名字' }) }, from('u3', 3, 'g1')],
      (state) => state.users.u3?.name,
      '新名字',
    ],
    ['presence, then a message from that user', [{ type: 'presence', userId: 'u2', online: true }, from('u2', 3)], (state) => state.users.u2?.online, true],
    ['a message, then the next one', [from('u2', 3), from('u2', 4)], (state) => held(state, 'c1-m3')?.id, 'c1-m3'],
    [
      'a conversation record, then a message in it',
      [{ type: 'conversation.upsert', conversation: group({ name: '新群名' }) }, from('u3', 3, 'g1')],
      (state) => state.conversations.get('g1')?.name,
      '新群名',
    ],
  ])('%s', async (_case, events, read, expected) => {
    const s = await loaded();
    const last = events.at(-1)!;
    const seen: unknown[] = [];
    s.actions.onWsEvent((event) => {
      if (event === last) seen.push(read(s.state()));
    });
    const told = vi.fn();
    s.store.subscribe(told);
    for (const event of events) s.socket().emit(event);
    expect(seen).toEqual([expected]);
    expect(told).not.toHaveBeenCalled();
    s.runFrame();
    expect(told).toHaveBeenCalledTimes(1);
  });
});
