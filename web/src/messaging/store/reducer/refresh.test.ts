import { describe, expect, it } from 'vitest';
import { TEMP_SEQ_BASE, type Conversation, type FriendRequest, type LastMessage } from '../../api';
import type { ChatAction } from '../actions';
import { at, conv, lists, msg, request, user } from '../fixtures.test-support';
import { initialChatState, type ChatState } from '../state';
import { chatReducer } from './index';

const apply = (state: ChatState, ...actions: ChatAction[]) => actions.reduce(chatReducer, state);

// c1 was read up to 00:10; while the socket was down the peer wrote at 00:40 (with a mention).
const booted = apply(
  initialChatState,
  {
    type: 'BOOTSTRAP',
    me: user('me'),
    ...lists({ conversations: [conv('c1', { lastMessage: { text: '旧消息', at: at(10), senderId: 'u2' } }), conv('c2')] }),
  },
  { type: 'MESSAGES_LOADED', convId: 'c1', messages: [msg('m1', 10)], hasMore: false },
);
const peerWrote: LastMessage = { text: '对方', at: at(40), senderId: 'u2' };
const refresh = (listedLast: LastMessage | null): ChatAction => ({
  type: 'REFRESH',
  ...lists({ conversations: [conv('c1', { unread: 1, mentioned: true, lastMessage: listedLast, name: '新名字' }), conv('c2')] }),
});

// This machine's clock runs a minute ahead: a pending copy made at server time 00:30 says 01:40.
const pending = msg('k1', TEMP_SEQ_BASE + 1, { clientId: 'k1', pending: true, senderId: 'me', text: '我的', createdAt: at(100) });
const add: ChatAction = { type: 'OPTIMISTIC_ADD', convId: 'c1', message: pending };
const confirmAt = (second: number): ChatAction => ({
  type: 'OPTIMISTIC_CONFIRM',
  convId: 'c1',
  clientId: 'k1',
  message: msg('s1', 11, { senderId: 'me', text: '我的', createdAt: at(second) }),
});
const live = (senderId: string, extra: Partial<Conversation> = {}): ChatAction => ({
  type: 'MESSAGE_NEW',
  message: msg('m12', 12, { senderId, text: '新消息', createdAt: at(90) }),
  conversation: conv('c1', { lastMessage: { text: '新消息', at: at(90), senderId }, ...extra }),
});

const listed = { text: '对方', unread: 1, mentioned: true };

function expectKept(state: ChatState, { text, unread, mentioned }: typeof listed): void {
  expect(state.conversations.get('c1')).toMatchObject({ unread, mentioned, lastMessage: { text } });
}

describe('a refresh keeps a held last message only when the server confirmed it after the lists were read', () => {
  it.each<[string, ChatAction[], typeof listed]>([
    ['a send still pending', [add], listed],
    ['a failed send', [add, { type: 'OPTIMISTIC_FAILED', convId: 'c1', clientId: 'k1' }], listed],
    ['a send confirmed before the peer wrote', [add, confirmAt(30)], listed],
    ['a send confirmed after the lists were read', [add, confirmAt(50)], { text: '我的', unread: 0, mentioned: false }],
    ['a live message from the peer', [live('u2', { unread: 4, mentioned: true })], { text: '新消息', unread: 4, mentioned: true }],
    ['a pending send after a live message', [live('u2', { unread: 4, mentioned: true }), add], { text: '我的', unread: 4, mentioned: true }],
    ['my own message from another device', [live('me')], { text: '新消息', unread: 0, mentioned: false }],
  ])('%s', (_case, held, expected) => {
    const state = apply(booted, ...held, refresh(peerWrote));
    expectKept(state, expected);
    expect(state.conversations.get('c1')!.name).toBe('新名字');
  });

  it.each<[string, LastMessage | null, typeof listed]>([
    ['no listed last message', null, { text: '新消息', unread: 4, mentioned: true }],
    ['a listed one of the same time', { text: '同时', at: at(90), senderId: 'u2' }, { text: '同时', unread: 1, mentioned: true }],
    ['a newer listed one', { text: '更新', at: at(95), senderId: 'u3' }, { text: '更新', unread: 1, mentioned: true }],
  ])('a live message against %s', (_case, listedLast, expected) => {
    expectKept(apply(booted, live('u2', { unread: 4, mentioned: true }), refresh(listedLast)), expected);
  });
});

describe('a refresh keeps the friend requests that changed while its lists were on their way', () => {
  const r1 = request('r1', 'u4', 'me');
  const r2 = request('r2', 'u5', 'me');
  const r3 = request('r3', 'u6', 'me');
  const withRequests = apply(initialChatState, { type: 'BOOTSTRAP', me: user('me'), ...lists({ incoming: [r1] }) });
  const refreshed = (listed: FriendRequest[], ...meanwhile: ChatAction[]) => {
    const { incoming, outgoing } = withRequests;
    const held = apply(withRequests, ...meanwhile);
    return apply(held, { type: 'REFRESH', requestsBefore: { incoming, outgoing }, ...lists({ incoming: listed }) }).incoming;
  };

  it.each<[string, FriendRequest[], ChatAction[], string[]]>([
    ['one that came live and is not listed yet', [r1], [{ type: 'REQUEST_IN', request: r2 }], ['r2', 'r1']],
    ['one that came live and is listed too', [r2, r1], [{ type: 'REQUEST_IN', request: r2 }], ['r2', 'r1']],
    ['one handled meanwhile but still listed', [r1], [{ type: 'REQUEST_REMOVE', requestId: 'r1', box: 'incoming' }], []],
    ['one the server lists that was never held', [r3, r1], [], ['r3', 'r1']],
    ['one the server no longer lists', [], [], []],
  ])('%s', (_case, listed, meanwhile, expected) => {
    expect(refreshed(listed, ...meanwhile).map((held) => held.id)).toEqual(expected);
  });

  it('keeps a request I sent meanwhile', () => {
    const sent = request('r9', 'me', 'u7');
    const { incoming, outgoing } = withRequests;
    const held = apply(withRequests, { type: 'REQUEST_OUT', request: sent });
    const state = apply(held, { type: 'REFRESH', requestsBefore: { incoming, outgoing }, ...lists({ incoming: [r1] }) });
    expect(state.outgoing.map((kept) => kept.id)).toEqual(['r9']);
  });
});

describe('a refresh keeps the held conversation records the server lists unchanged', () => {
  const listed = [conv('a', { unread: 1 }), conv('b', { pinned: true }), conv('c')];
  const held = apply(initialChatState, { type: 'BOOTSTRAP', me: user('me'), ...lists({ conversations: listed }) });
  const refreshedWith = (conversations: Conversation[]) => apply(held, { type: 'REFRESH', ...lists({ conversations }) });
  const copies = () => listed.map((conversation) => structuredClone(conversation));

  it('keeps the table and the order when every record is listed as held, in the same order', () => {
    const state = refreshedWith(copies());
    expect(state.conversations).toBe(held.conversations);
    expect(state.convOrder).toBe(held.convOrder);
    expect(state.convArrival).toBe(held.convArrival);
  });

  it.each<[string, Conversation[], string[], string[]]>([
    ['one record changed', [listed[0]!, conv('b', { pinned: true, unread: 4 }), listed[2]!], ['a', 'c'], ['b', 'a', 'c']],
    ['one more listed', [...listed, conv('d')], ['a', 'b', 'c'], ['b', 'a', 'c', 'd']],
    ['one no longer listed', [listed[0]!, listed[2]!], ['a', 'c'], ['a', 'c']],
    ['the same listed in another order', [listed[2]!, listed[1]!, listed[0]!], ['a', 'b', 'c'], ['b', 'c', 'a']],
  ])('with %s, keeps the unchanged records and orders afresh', (_case, conversations, kept, order) => {
    const state = refreshedWith(conversations.map((conversation) => structuredClone(conversation)));
    expect(state.conversations).not.toBe(held.conversations);
    expect(kept.every((id) => state.conversations.get(id) === held.conversations.get(id))).toBe(true);
    expect(state.conversations.get('b')).toEqual(conversations.find((conversation) => conversation.id === 'b'));
    expect(state.convOrder).toEqual(order);
  });
});
