import { describe, expect, it, vi } from 'vitest';
import type { z } from 'zod';
import * as fx from '../fixtures.test-support';
import { conversationSchema, lastMessageSchema } from '../records/conversations';
import { userSchema } from '../records/users';
import { listOf } from './members';
import { NOT_PLAIN, quickReading } from './quick';
import { isPlainId } from './reader';
import { INHERITED_NAMES, WRONG_VALUES, type JsonRecord } from './wrongValues.test-support';

const minimalUser = { id: 'u2', name: '陈', avatarColor: '#22a06b', online: false };
const p2p = {
  id: 'c2',
  type: 'p2p',
  name: '',
  peer: { ...minimalUser, username: null, email: 'c@x.cn' },
  lastMessage: null,
  unread: 0,
  myLastReadSeq: 0,
  peerLastReadSeq: 0,
  createdAt: '2024-05-01T08:00:00.000Z',
  pinned: false,
  muted: true,
  mentioned: false,
};

/** The record, each member in turn replaced by a value of every kind, left out, or given as undefined, and some extras. */
function variantsOf(fixture: JsonRecord): unknown[] {
  const variants: unknown[] = [fixture, { ...fixture, extra: 1 }, null, [], 'text', 3];
  for (const member of Object.keys(fixture)) {
    for (const [, wrong] of WRONG_VALUES) variants.push({ ...fixture, [member]: wrong });
    for (const name of INHERITED_NAMES) variants.push({ ...fixture, [member]: name });
    variants.push({ ...fixture, [member]: undefined }, { ...fixture, [member]: -1 }, { ...fixture, [member]: 2 ** 60 }, { ...fixture, [member]: true });
    const { [member]: _left, ...rest } = fixture;
    variants.push(rest);
  }
  return variants;
}

const kinds: Array<[string, z.ZodType, JsonRecord[]]> = [
  ['user', userSchema, [fx.user, minimalUser]],
  ['lastMessage', lastMessageSchema, [fx.lastMessage]],
  ['conversation', conversationSchema, [fx.conversation, p2p, { ...p2p, peer: fx.user, lastMessage: fx.lastMessage }]],
];

describe('the quick reading of plain records', () => {
  it.each(kinds)('reads a %s exactly as its schema does, or leaves it to the schema', (_kind, schema, fixtures) => {
    for (const fixture of fixtures) {
      expect(quickReading(schema, fixture)).not.toBe(NOT_PLAIN);
      for (const value of [...variantsOf(fixture), ...Object.keys(fixture).flatMap((member) => nestedVariants(fixture, member))]) {
        const quick = quickReading(schema, value);
        if (quick === NOT_PLAIN) continue;
        const parsed = schema.safeParse(value);
        expect(parsed.success).toBe(true);
        expect(quick).toStrictEqual(parsed.data);
      }
    }
  });

  it('keeps a list of conversations as the schema reads each, dropping the unreadable ones', () => {
    const list = [fx.conversation, { ...p2p, unread: '3' }, p2p, { ...p2p, id: '__proto__' }, { ...p2p, peer: { ...minimalUser, online: 'yes' } }];
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const read = listOf('conversation', conversationSchema).parse(list);
    expect(warn.mock.calls.map(([line]) => String(line))).toEqual([
      'conversation: dropped, unread is not a number',
      'conversation: dropped, id is not a plain id',
    ]);
    warn.mockRestore();
    const bySchema = list.flatMap((value) => {
      const parsed = conversationSchema.safeParse(value);
      return parsed.success ? [parsed.data] : [];
    });
    expect(read).toStrictEqual(bySchema);
    expect(read.map((conversation) => conversation.peer?.id ?? null)).toEqual(['u1', 'u2', null]);
  });

  it('hands on a listing of plain records as the very records read, copying none', () => {
    const list = Array.from({ length: 10_000 }, (_, i) => ({ ...p2p, id: `c${i}`, peer: { ...minimalUser }, lastMessage: { ...fx.lastMessage } }));
    const read = listOf('conversation', conversationSchema).parse(list);
    expect(read.filter((conversation, i) => conversation === list[i] && conversation.peer === list[i]!.peer)).toHaveLength(list.length);
  });
});

/** Nested records (a peer, a last message) with one member wrong. */
function nestedVariants(fixture: JsonRecord, member: string): unknown[] {
  const nested = fixture[member];
  if (typeof nested !== 'object' || nested === null || Array.isArray(nested)) return [];
  return variantsOf(nested as JsonRecord).map((variant) => ({ ...fixture, [member]: variant }));
}

describe('ids', () => {
  it.each([
    ['every name an object inherits, the shortest and the longest among them', Object.getOwnPropertyNames(Object.prototype), false],
    ['ids shorter, as long as, or longer than those names', ['c', 'u_lin', 'c_12345', 'conversation-000000000001', '2f1c9a4e-8b7d-4c1e-9f3a-6b2d8e0c4a17'], true],
  ])('%s', (_case, ids, plain) => {
    expect(ids.map(isPlainId)).toEqual(ids.map(() => plain));
  });
});
