import { describe, expect, it } from 'vitest';
import type { Conversation } from '../../api';
import { at, conv } from '../fixtures.test-support';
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
    expect(orderConversations(Object.fromEntries(list.map((c) => [c.id, c])))).toEqual(expected);
  });

  it('placing one changed conversation gives the same order as sorting them all', () => {
    let table: Record<string, Conversation> = {};
    let order: readonly string[] = [];
    // A fixed pseudo-random walk of upserts with ties, pins and new ids.
    let seed = 7;
    const next = (n: number) => (seed = (seed * 48271) % 2147483647) % n;
    for (let step = 0; step < 400; step++) {
      const id = `c${next(30)}`;
      table = { ...table, [id]: active(id, next(10), { pinned: next(5) === 0 }) };
      order = placeConversation(order, table, id);
      expect(order).toEqual(orderConversations(table));
    }
  });

  it('answers the same list when the conversation keeps its place', () => {
    const table = { a: active('a', 3), b: active('b', 2) };
    const order = orderConversations(table);
    expect(placeConversation(order, { ...table, b: active('b', 1) }, 'b')).toBe(order);
  });
});
