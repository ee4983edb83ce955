import { describe, expect, it } from 'vitest';
import type { Conversation } from '../../api';
import type { ChatAction } from '../actions';
import { at, conv, lists, msg, user } from '../fixtures.test-support';
import { KeyedTable } from '../keyedTable';
import { chatReducer } from '../reducer';
import { initialChatState, type ChatState } from '../state';
import { orderConversations, placeConversation } from './ordering';

const active = (id: string, second: number, extra: Partial<Conversation> = {}) =>
  conv(id, { lastMessage: { text: '', at: at(second), senderId: 'u' }, ...extra });

describe('conversation order', () => {
  it.each<[string, Conversation[], string[]]>([
    ['newest activity first', [active('a', 1), active('b', 3), active('c', 2)], ['b', 'c', 'a']],
    ['pinned before unpinned', [active('a', 9), active('b', 1, { pinned: true })], ['b', 'a']],
    ['creation time without a last message', [conv('a', { createdAt: at(5) }), active('b', 4)], ['a', 'b']],
    ['equal keys keep table order', [active('x', 2), active('y', 2), active('z', 2)], ['x', 'y', 'z']],
  ])('%s', (_name, list, expected) => {
    const table = KeyedTable.from(list.map((c) => [c.id, c] as const));
    expect(orderConversations(table, list.map((c) => c.id))).toEqual(expected);
  });

  it('placing one changed conversation gives the same order as sorting them all', () => {
    let table = KeyedTable.empty<Conversation>();
    let arrival: string[] = [];
    let order: readonly string[] = [];
    // A fixed pseudo-random walk of upserts with ties, pins and new ids.
    let seed = 7;
    const next = (n: number) => (seed = (seed * 48271) % 2147483647) % n;
    for (let step = 0; step < 400; step++) {
      // Integer-like ids too: the tie-break must not follow the table's key order.
      const id = next(2) === 0 ? `c${next(15)}` : String(next(15));
      if (!table.has(id)) arrival = [...arrival, id];
      table = table.set(id, active(id, next(10), { pinned: next(5) === 0 }));
      order = placeConversation(order, table, arrival, id);
      expect(order).toEqual(orderConversations(table, arrival));
    }
  });

  it('answers the same list when the conversation keeps its place', () => {
    const table = KeyedTable.from([
      ['a', active('a', 3)],
      ['b', active('b', 2)],
    ]);
    const order = orderConversations(table, ['a', 'b']);
    expect(placeConversation(order, table.set('b', active('b', 1)), ['a', 'b'], 'b')).toBe(order);
  });
});

describe('equal keys keep the order in which the conversations arrived, also with integer-like ids', () => {
  const tied = (id: string, extra: Partial<Conversation> = {}) => conv(id, { createdAt: at(5), ...extra });
  const apply = (state: ChatState, ...actions: ChatAction[]) => actions.reduce(chatReducer, state);
  const booted = apply(initialChatState, {
    type: 'BOOTSTRAP',
    me: user('me'),
    ...lists({ conversations: [tied('42'), tied('x'), tied('7'), tied('42', { name: 'later copy' })] }),
  });

  it.each<[string, ChatAction[], string[]]>([
    ['the first load, in the listed order', [], ['42', 'x', '7']],
    ['a new one after the held ones', [{ type: 'CONV_UPSERT', conversation: tied('3') }], ['42', 'x', '7', '3']],
    ['one that returns to the tie, at its old place', [{ type: 'CONV_UPSERT', conversation: tied('42', { pinned: true }) }, { type: 'CONV_UPSERT', conversation: tied('42') }], ['42', 'x', '7']],
    ['one removed and put again, as a new one', [{ type: 'CONV_REMOVED', convId: '42' }, { type: 'CONV_UPSERT', conversation: tied('42') }], ['x', '7', '42']],
    ['a refresh, in its listed order', [{ type: 'REFRESH', ...lists({ conversations: [tied('7'), tied('100'), tied('42')] }) }], ['7', '100', '42']],
    ['a live message, then the tie again', [{ type: 'MESSAGE_NEW', message: msg('m1', 1, { conversationId: '7' }), conversation: tied('7', { lastMessage: { text: '', at: at(9), senderId: 'u' } }) }, { type: 'CONV_UPSERT', conversation: tied('7') }], ['42', 'x', '7']],
  ])('%s', (_case, actions, expected) => {
    expect(apply(booted, ...actions).convOrder).toEqual(expected);
  });

  it('a later duplicate of the first load wins but keeps the first place', () => {
    expect(booted.conversations.get('42')?.name).toBe('later copy');
  });
});

it('friend and conversation groups keep the server order with integer-like ids', () => {
  const groups = [{ id: '42', name: 'a', sortOrder: 1 }, { id: '7', name: 'b', sortOrder: 2 }, { id: 'x', name: 'c', sortOrder: 3 }];
  const actions: ChatAction[] = [
    { type: 'BOOTSTRAP', me: user('me'), ...lists({ groups, convGroups: groups }) },
    { type: 'GROUP_UPSERT', group: { id: '1', name: 'd', sortOrder: 4 } },
    { type: 'CONV_GROUPS_REORDER', order: ['x'] },
  ];
  const state = actions.reduce(chatReducer, initialChatState);
  expect(state.groupOrder).toEqual(['42', '7', 'x', '1']);
  expect(state.convGroupOrder).toEqual(['x', '42', '7']);
});
