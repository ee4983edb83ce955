// Deep history for tests and benchmarks: many messages of one member stored in a conversation at
// once, as if they had been written long ago, and told to nobody.
import { seedConversationAndSender, seedFields, seedLabel, seedNumber } from './seed-body.js';
import type { MessagingWorld } from './world.js';

export const MAX_HISTORY_COUNT = 1_000_000;

export interface HistorySpec {
  conversationId: string;
  senderId: string;
  count: number;
  label: string;
}

export interface HistoryResult {
  stored: number;
  firstSeq: number | null;
  lastSeq: number | null;
}

export function parseHistorySpec(input: unknown, world: MessagingWorld): HistorySpec {
  const fields = seedFields(input);
  const { conversationId, senderId } = seedConversationAndSender(fields, world);
  const count = seedNumber(fields.count, 'count', 1, MAX_HISTORY_COUNT);
  return { conversationId, senderId, count, label: seedLabel(fields.label, '历史') };
}

/** Stores "label n/count" for n from 1; the members' sockets hear nothing of it. */
export function seedHistory(spec: HistorySpec, world: MessagingWorld): HistoryResult {
  const conversation = world.conversations.get(spec.conversationId);
  if (conversation === undefined) return { stored: 0, firstSeq: null, lastSeq: null };
  let firstSeq: number | null = null;
  let lastSeq: number | null = null;
  for (let n = 1; n <= spec.count; n += 1) {
    const message = world.appendMessage(conversation, { senderId: spec.senderId, type: 'text', text: `${spec.label} ${n}/${spec.count}` });
    firstSeq ??= message.seq;
    lastSeq = message.seq;
  }
  return { stored: spec.count, firstSeq, lastSeq };
}
