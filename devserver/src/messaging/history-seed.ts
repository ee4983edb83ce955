// Deep history for tests and benchmarks: many messages of one member stored in a conversation at
// once, as if they had been written long ago, and told to nobody.
import { HttpError } from '../http.js';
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

function invalid(message: string): HttpError {
  return new HttpError(400, 'INVALID_REQUEST', message);
}

export function parseHistorySpec(input: unknown, world: MessagingWorld): HistorySpec {
  if (typeof input !== 'object' || input === null || Array.isArray(input)) throw invalid('the body must be a JSON object');
  const fields = input as Record<string, unknown>;
  const conversation = typeof fields.conversationId === 'string' ? world.conversations.get(fields.conversationId) : undefined;
  if (conversation === undefined) throw invalid('conversationId must name a conversation');
  if (typeof fields.senderId !== 'string' || !conversation.memberIds.includes(fields.senderId)) throw invalid('senderId must name a member of the conversation');
  const { count } = fields;
  if (!Number.isInteger(count) || (count as number) < 1 || (count as number) > MAX_HISTORY_COUNT) {
    throw invalid(`count must be a whole number from 1 to ${MAX_HISTORY_COUNT}`);
  }
  if (fields.label !== undefined && typeof fields.label !== 'string') throw invalid('label must be a string');
  return { conversationId: conversation.id, senderId: fields.senderId, count: count as number, label: fields.label ?? '历史' };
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
