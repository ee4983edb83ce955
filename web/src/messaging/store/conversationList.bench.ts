// @vitest-environment node
// The page's share of signing in with 10,000 conversations: reading the listing, the first
// load into the store, a refresh that lists the same again, the derived values and the list's
// entries. The anchor of each group is the same for 100 conversations.
// Run: cd web && npx vitest bench --run src/messaging/store/conversationList.bench.ts

import { bench, describe } from 'vitest';
import { z } from 'zod';
import { createChatListEntries } from '../../conversations/messenger/useChatListEntries';
import type { Conversation, User } from '../api';
import { conversationSchema } from '../api/records/conversations';
import { listOf } from '../api/read/members';
import { readReplyValue, reply } from '../api/read/reply';
import { createDerivations } from './derived';
import { chatReducer } from './reducer';
import { initialChatState, type ChatState } from './state';

const NOW = Date.parse('2024-05-01T08:00:00.000Z');
const me: User = { id: 'u_me', name: '我', avatarColor: '#3370ff', online: true };

/** A listing as the server sends it: groups of two with one unread message each, a p2p chat in ten. */
function listing(count: number): unknown {
  const conversations = Array.from({ length: count }, (_, i) => {
    const at = new Date(NOW - (i + 1) * 60_000).toISOString();
    const common = {
      id: `c_${i}`,
      name: `会话 ${i}`,
      lastMessage: { text: `会话 ${i} 的消息`, at, senderId: 'u_peer' },
      unread: 1,
      myLastReadSeq: 0,
      peerLastReadSeq: 1,
      createdAt: at,
      pinned: i % 500 === 0,
      muted: false,
      mentioned: false,
    };
    if (i % 10 === 0) {
      return { ...common, type: 'p2p', peer: { id: `u_${i}`, name: `用户 ${i}`, username: `user${i}`, email: null, avatarColor: '#22a06b', online: false, signature: null } };
    }
    return {
      ...common,
      type: 'group',
      memberCount: 2,
      ownerId: 'u_me',
      avatarColor: '#f59e0b',
      avatarUrl: null,
      nameCustomized: true,
      announcement: null,
      joinCode: String(100_000_000 + i),
      searchable: false,
      muteAll: false,
      myMuteUntil: null,
    };
  });
  return JSON.parse(JSON.stringify({ conversations }));
}

const conversationsReply = reply('conversations reply', z.object({ conversations: listOf('conversation', conversationSchema) }));

function read(value: unknown): Conversation[] {
  return readReplyValue(conversationsReply, value, 200).conversations;
}

function lists(conversations: Conversation[]) {
  return { friends: [], groups: [], assignments: {}, convGroups: [], convAssignments: {}, incoming: [], outgoing: [], conversations };
}

function bootstrap(conversations: Conversation[]): ChatState {
  return chatReducer(initialChatState, { type: 'BOOTSTRAP', me, ...lists(conversations) });
}

for (const count of [100, 10_000]) {
  const value = listing(count);
  const conversations = read(value);
  const state = bootstrap(conversations);
  const relisted = read(value);
  const derived = createDerivations()(state);

  describe(`${count.toLocaleString('en')} conversations`, () => {
    bench('read the listing', () => {
      read(value);
    });
    bench('first load into the store', () => {
      bootstrap(conversations);
    });
    bench('a refresh that lists the same again', () => {
      chatReducer(state, { ...lists(relisted), type: 'REFRESH' });
    });
    bench('derived values of the first state', () => {
      createDerivations()(state);
    });
    bench('list entries, first build', () => {
      createChatListEntries()(derived.conversations, derived.getUser);
    });
  });
}
