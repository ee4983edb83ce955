// The pending copy of a message being sent: shown at once, replaced by the server's copy.

import { TEMP_SEQ_BASE, type Message, type MessageReply } from '../../api';
import { messagesOf, type ChatState } from '../state';

let tempSeqCounter = 0;

/** Pending copies keep their sending order and sort after every server message; never reset. */
export function nextTempSeq(): number {
  tempSeqCounter += 1;
  return TEMP_SEQ_BASE + tempSeqCounter;
}

export function newClientId(): string {
  return crypto.randomUUID();
}

/** The quote of a held message; none for a message not held or a system message. */
export function replyQuoteOf(state: ChatState, convId: string, messageId: string): MessageReply | undefined {
  const target = messagesOf(state, convId).get(messageId);
  if (!target || target.type === 'system') return undefined;
  if (target.recalled) return { id: target.id, senderId: target.senderId, type: 'text', recalled: true, text: '' };
  return { id: target.id, senderId: target.senderId, type: target.type, text: target.text };
}

/**
 * Whole seconds of a voice clip from its real length, which may have a fraction: rounded to
 * the nearest second, at least 1, so a 2.9 s clip goes out as 3 s.
 */
export function wholeVoiceSeconds(durationSec: number): number {
  return Number.isFinite(durationSec) ? Math.max(Math.round(durationSec), 1) : 1;
}

export interface PendingBase {
  clientId: string;
  convId: string;
  meId: string;
  /** Milliseconds since the epoch. */
  now: number;
  replyTo?: MessageReply | undefined;
}

/** The common members of a pending copy; `kind` adds the type, text and attachment. */
export function pendingCopy(
  base: PendingBase,
  kind: Pick<Message, 'type' | 'text'> & Partial<Message>,
): Message {
  return {
    id: base.clientId,
    clientId: base.clientId,
    seq: nextTempSeq(),
    conversationId: base.convId,
    senderId: base.meId,
    createdAt: new Date(base.now).toISOString(),
    recalled: false,
    pending: true,
    ...(base.replyTo ? { replyTo: base.replyTo } : {}),
    ...kind,
  };
}
