// Read state: the client never counts unread messages itself; it only clears them when it
// marks a conversation read.

import type { Conversation } from '../../api';
import { isConfirmed, type MessageList } from '../messageList';

/** The seq of the last message that is neither pending nor failed. */
export function latestConfirmedSeq(list: MessageList | undefined): number | null {
  return list?.findLast(isConfirmed)?.seq ?? null;
}

/** A read request up to `seq` is worth sending: something is unread or my read mark is behind. */
export function needsReadMark(conversation: Conversation | undefined, seq: number): boolean {
  if (!conversation) return false;
  return conversation.unread > 0 || conversation.myLastReadSeq < seq;
}

