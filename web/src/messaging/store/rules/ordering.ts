// Sort orders of messages and conversations.

import type { Conversation, Message } from '../../api';
import type { Table } from '../state';

/** By seq, equal seqs by creation time (ISO texts compare as times). */
export function compareMessages(a: Message, b: Message): number {
  if (a.seq !== b.seq) return a.seq < b.seq ? -1 : 1;
  if (a.createdAt === b.createdAt) return 0;
  return a.createdAt < b.createdAt ? -1 : 1;
}

function activityOf(conversation: Conversation): string {
  return conversation.lastMessage?.at ?? conversation.createdAt ?? '';
}

/**
 * Pinned first, then by latest activity, newest first; equal keys keep the order in which the
 * conversations were first put into the table.
 */
export function orderConversations(conversations: Table<Conversation>): string[] {
  const keyed = Object.values(conversations).map((conversation, rank) => ({
    id: conversation.id,
    pinned: conversation.pinned,
    activity: activityOf(conversation),
    rank,
  }));
  keyed.sort((a, b) => {
    if (a.pinned !== b.pinned) return a.pinned ? -1 : 1;
    if (a.activity !== b.activity) return a.activity > b.activity ? -1 : 1;
    return a.rank - b.rank;
  });
  return keyed.map((entry) => entry.id);
}

/** The same order when nothing moved, so the old list keeps its identity. */
export function reorderConversations(previous: readonly string[], conversations: Table<Conversation>): readonly string[] {
  const next = orderConversations(conversations);
  return next.length === previous.length && next.every((id, index) => previous[index] === id) ? previous : next;
}
