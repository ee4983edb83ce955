// @vitest-environment node
// What the page works out for a huge message before drawing it. Run:
// cd web && npx vitest bench --run bench/huge-text.bench.ts
// Each group's anchor is parsing the live event that carries the text, which the page pays for
// anyway: read each figure as its ratio to the anchor of its group. Drawing's share should not
// grow from 1 MB to 10 MB, nor from 8,000 to 80,000 members; finding every mention grows in
// line with the text.

import { bench, describe } from 'vitest';
import { chatListEntryOf } from '../src/conversations/list/chatListEntry';
import { buildMessageView } from '../src/conversations/message/messageView';
import { drawnMentionSpans, findMentionSpans } from '../src/conversations/message/mentions';
import { textParts } from '../src/conversations/message/textParts';
import type { Conversation, Message } from '../src/messaging/api';
import type { UserView } from '../src/messaging/store';

const RUN = { time: 0, iterations: 20, warmupTime: 0, warmupIterations: 3 };
const SIZES = [1_000_000, 10_000_000];

// One line without an end, so every part looks for its cut as far back as it may.
const textOf = (length: number) => '长文本 Nuvik 0123456789 '.repeat(Math.ceil(length / 22)).slice(0, length);
const mentioning = (count: number) => Array.from({ length: count }, (_, index) => `@成员${index} `).join('');

function message(text: string, mentions: string[] = []): Message {
  return {
    id: 'm1',
    seq: 1,
    conversationId: 'g1',
    senderId: 'u2',
    type: 'text',
    text,
    mentions,
    recalled: false,
    createdAt: '2026-12-16T03:00:00.000Z',
  };
}

const getUser = (id: string): UserView => {
  const name = `成员${id.slice(1)}`;
  return { id, name, realName: name, avatarColor: '#336699' };
};

function conversationWith(text: string): Conversation {
  return {
    id: 'g1',
    type: 'group',
    name: '项目组',
    unread: 1,
    myLastReadSeq: 0,
    peerLastReadSeq: 0,
    createdAt: '2024-01-01T00:00:00.000Z',
    pinned: false,
    muted: false,
    mentioned: false,
    lastMessage: { text, at: '2026-12-16T03:00:00.000Z', senderId: 'u2' },
  };
}

const viewInputs = {
  conversation: { id: 'g1', type: 'group' as const, peerLastReadSeq: 0 },
  chat: { id: 'g1', type: 'group' as const, name: '项目组' },
  meId: 'me',
  getUser,
  dividers: new Map<string, string>(),
};

for (const size of SIZES) {
  describe(`a text of ${size.toLocaleString('en')} characters`, () => {
    const text = textOf(size);
    const frame = JSON.stringify({ type: 'message.new', message: message(text), conversation: conversationWith(text) });
    bench('anchor: parse its live event', () => void JSON.parse(frame), RUN);
    bench('timeline: its view, mentions and parts', () => {
      const view = buildMessageView(message(text, ['u1']), viewInputs);
      textParts(view.text, drawnMentionSpans(view.text, view.mentionNames));
    }, RUN);
    bench('list: its row', () => void chatListEntryOf(conversationWith(text), getUser), RUN);
  });
}

for (const count of [8_000, 80_000]) {
  describe(`a text mentioning ${count.toLocaleString('en')} different members`, () => {
    const text = mentioning(count);
    const names = Array.from({ length: count }, (_, index) => `成员${index}`);
    const frame = JSON.stringify({ type: 'message.new', message: message(text, names), conversation: conversationWith(text) });
    bench('anchor: parse its live event', () => void JSON.parse(frame), RUN);
    bench('every mention in the text', () => void findMentionSpans(text, names), RUN);
    bench('timeline: its view, mentions and parts', () => {
      const view = buildMessageView(message(text, names.map((_, index) => `u${index}`)), viewInputs);
      textParts(view.text, drawnMentionSpans(view.text, view.mentionNames));
    }, RUN);
  });
}
