import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Conversation } from '../../api';
import type { ChatAction } from '../actions';
import { at, conv, lists, msg, plainState, user } from '../fixtures.test-support';
import { MessageList } from '../messageList';
import { initialChatState, messagesOf, type ChatState } from '../state';
import { reduceBatch } from './batch';
import { chatReducer } from './index';

const oneByOne = (state: ChatState, actions: readonly ChatAction[]) => actions.reduce(chatReducer, state);

const booted = oneByOne(initialChatState, [
  {
    type: 'BOOTSTRAP',
    me: user('me'),
    ...lists({
      conversations: [conv('c1', { peer: user('u2') }), conv('g1', { type: 'group', name: '群' }), conv('c3')],
    }),
  },
  { type: 'MESSAGES_LOADED', convId: 'c1', messages: [msg('m1', 1), msg('m2', 2)], hasMore: false },
  { type: 'PINS_LOADED', convId: 'c1', messages: [] },
]);

const preview = (seq: number) => ({ text: `text-m${seq}`, at: at(seq), senderId: 'u2' });
const arrives = (seq: number, convId = 'c1', extra: Partial<Conversation> = {}): ChatAction => ({
  type: 'MESSAGE_NEW',
  message: msg(`${convId}-m${seq}`, seq, { conversationId: convId }),
  conversation: conv(convId, { peer: convId === 'c1' ? user('u2') : undefined, unread: seq, lastMessage: preview(seq), ...extra }),
});
const recalled = (seq: number): ChatAction => ({
  type: 'MESSAGE_UPDATED',
  convId: 'c1',
  message: msg(`c1-m${seq}`, seq, { recalled: true, text: '' }),
});
const burst = (count: number, from = 3) => Array.from({ length: count }, (_, k) => arrives(from + k));

afterEach(() => vi.restoreAllMocks());

describe('a batch of actions', () => {
  it.each<[string, ChatAction[]]>([
    ['a burst into one conversation', burst(300)],
    ['a message and then its recall', [arrives(3), recalled(3), arrives(4)]],
    ['a recall before its message changes nothing, then the message lands', [recalled(3), arrives(3)]],
    [
      'reactions and pins on a message of the same batch',
      [
        arrives(3),
        { type: 'MESSAGE_REACTION', convId: 'c1', messageId: 'c1-m3', reactions: [{ emoji: '👍', count: 1, userIds: ['u2'] }] },
        { type: 'MESSAGE_PINNED', convId: 'c1', message: msg('c1-m3', 3, { pinned: { by: 'u2', at: at(9) } }) },
        arrives(4),
        { type: 'MESSAGE_REACTION', convId: 'c1', messageId: 'c1-m3', reactions: [] },
        { type: 'MESSAGE_UNPINNED', convId: 'c1', messageId: 'c1-m3' },
      ],
    ],
    [
      'my read marks and the peer read receipts between messages',
      [
        arrives(3),
        { type: 'READ_LOCAL', convId: 'c1', seq: 3 },
        { type: 'PEER_READ', convId: 'c1', userId: 'u2', seq: 2 },
        arrives(4),
        { type: 'PEER_READ', convId: 'c1', userId: 'u2', seq: 1 },
        { type: 'READ_LOCAL', convId: 'c1', seq: 4 },
      ],
    ],
    [
      'conversation upserts between messages: the later record wins',
      [arrives(3), { type: 'CONV_UPSERT', conversation: conv('c1', { name: '改名', unread: 9 }) }, arrives(4), arrives(5, 'g1'), { type: 'CONV_UPSERT', conversation: conv('g1', { type: 'group', name: '新群名' }) }],
    ],
    ['messages into several conversations in turn', [arrives(3), arrives(1, 'g1'), arrives(4), arrives(1, 'c3'), arrives(2, 'g1')]],
    ['a conversation removed between its messages', [arrives(3), { type: 'CONV_REMOVED', convId: 'c1' }, arrives(4)]],
    [
      'a page loaded between live messages',
      [arrives(3), { type: 'MESSAGES_LOADED', convId: 'c1', messages: [msg('c1-m9', 9)], hasMore: true, replace: true }, arrives(10)],
    ],
    [
      'a history window opened between live messages',
      [
        arrives(3),
        { type: 'MESSAGES_AROUND', convId: 'c1', messages: [msg('m1', 1)], hasMoreBefore: false, hasMoreAfter: true, targetId: 'm1', nonce: 1 },
        arrives(4),
      ],
    ],
    [
      'typing and presence around messages',
      [
        { type: 'TYPING_SET', convId: 'c1', userId: 'u2', at: 5 },
        arrives(3),
        { type: 'TYPING_CLEAR', convId: 'c1' },
        { type: 'PRESENCE', userId: 'u2', online: true },
        arrives(4),
      ],
    ],
  ])('%s ends where the actions applied one by one end', (_case, actions) => {
    expect(plainState(reduceBatch(booted, actions))).toEqual(plainState(oneByOne(booted, actions)));
  });

  it('makes one new list per conversation, however many messages come', () => {
    const edits = vi.spyOn(MessageList.prototype, 'edits');
    const reads = burst(2_000).flatMap((action, k): ChatAction[] => [action, { type: 'READ_LOCAL', convId: 'c1', seq: 3 + k }]);
    const state = reduceBatch(booted, [...reads, arrives(1, 'g1'), arrives(2, 'g1')]);
    expect(edits).toHaveBeenCalledTimes(2);
    expect(messagesOf(state, 'c1')).toHaveLength(2_002);
    expect(messagesOf(state, 'g1')).toHaveLength(2);
    expect(state.conversations.get('c1')).toMatchObject({ unread: 0, myLastReadSeq: 2_002 });
  });

  it('answers the very same state when nothing changes', () => {
    const unchanged: ChatAction[] = [
      { type: 'MESSAGE_UPDATED', convId: 'c1', message: msg('missing', 7) },
      { type: 'PEER_READ', convId: 'c1', userId: 'me', seq: 9 },
      { type: 'TYPING_CLEAR', convId: 'c1' },
    ];
    expect(reduceBatch(booted, unchanged)).toBe(booted);
  });
});
