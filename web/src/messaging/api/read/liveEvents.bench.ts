// @vitest-environment node
// The cost of reading a burst of live events. Run: cd web && npx vitest bench --run src/messaging/api/read/liveEvents.bench.ts
// The anchor of each group is what the socket did before events were read: JSON and a look at
// `type` only.

import { bench, describe } from 'vitest';
import { parseWsEvent } from '../../events';
import { conversation, lastMessage, message, user } from '../fixtures.test-support';

const AT = '2024-05-01T08:00:00.000Z';

/** A text message into a one-to-one conversation, as most live messages are. */
function textMessageEvent(i: number): string {
  const conversationId = `c${i % 50}`;
  return JSON.stringify({
    type: 'message.new',
    message: { id: `m${i}`, seq: i + 1, conversationId, senderId: 'u1', type: 'text', text: `message ${i}`, reactions: [], pinned: null, recalled: false, createdAt: AT },
    conversation: {
      id: conversationId,
      type: 'p2p',
      name: '林晓雨',
      peer: user,
      lastMessage: { ...lastMessage, text: `message ${i}` },
      unread: i,
      myLastReadSeq: 0,
      peerLastReadSeq: 0,
      createdAt: AT,
      pinned: false,
      muted: false,
      mentioned: false,
    },
    clientId: `k${i}`,
  });
}

/** A message with every member given: all attachments, a quote, a merged record, reactions. */
function fullMessageEvent(i: number): string {
  return JSON.stringify({
    type: 'message.new',
    message: { ...message, id: `m${i}`, seq: i + 1, text: `message ${i}` },
    conversation: { ...conversation, unread: i },
    clientId: `k${i}`,
  });
}

function typeOnly(data: string): unknown {
  const value: unknown = JSON.parse(data);
  return typeof value === 'object' && value !== null && typeof (value as { type?: unknown }).type === 'string' ? value : null;
}

const RUN = { time: 0, iterations: 200, warmupTime: 0, warmupIterations: 20 };

for (const [label, make] of [
  ['text messages', textMessageEvent],
  ['messages with every member given', fullMessageEvent],
] as const) {
  const burst = Array.from({ length: 1_000 }, (_, i) => make(i));
  describe(`1,000 message.new events: ${label}`, () => {
    bench(
      'anchor: JSON and type only',
      () => {
        for (const data of burst) typeOnly(data);
      },
      RUN,
    );
    bench(
      'parseWsEvent: JSON, then read by the schema',
      () => {
        for (const data of burst) parseWsEvent(data);
      },
      RUN,
    );
  });
}
