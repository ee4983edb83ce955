// Deep history for tests and benchmarks: many messages of one member stored in a conversation at
// once, as if they had been written long ago, and told to nobody.
import { seedConversationAndSender, seedFields, seedLabel, seedNumber } from './seed-body.js';
import type { MessagingWorld } from './world.js';

export const MAX_HISTORY_COUNT = 1_000_000;
/** How far back the seeded messages may be stamped: a year. */
export const MAX_HISTORY_AGE_MS = 365 * 24 * 3_600_000;

export interface HistorySpec {
  conversationId: string;
  senderId: string;
  count: number;
  label: string;
  /** Every message is stamped this long before now. */
  ageMs: number;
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
  const ageMs = seedNumber(fields.ageMs, 'ageMs', 0, MAX_HISTORY_AGE_MS, 0);
  return { conversationId, senderId, count, label: seedLabel(fields.label, '历史'), ageMs };
}

/** Stores "label n/count" for n from 1; the members' sockets hear nothing of it. */
export function seedHistory(spec: HistorySpec, world: MessagingWorld): HistoryResult {
  const conversation = world.conversations.get(spec.conversationId);
  if (conversation === undefined) return { stored: 0, firstSeq: null, lastSeq: null };
  let firstSeq: number | null = null;
  let lastSeq: number | null = null;
  const createdAt = new Date(Date.parse(world.now()) - spec.ageMs).toISOString();
  for (let n = 1; n <= spec.count; n += 1) {
    const message = world.appendMessage(conversation, { senderId: spec.senderId, type: 'text', text: `${spec.label} ${n}/${spec.count}`, createdAt });
    firstSeq ??= message.seq;
    lastSeq = message.seq;
  }
  return { stored: spec.count, firstSeq, lastSeq };
}
