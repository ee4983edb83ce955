// Sort orders of messages and conversations.

import type { Conversation, Message } from '../../api';
import type { Table } from '../table';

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
 * conversations were first put into the table (`arrival`: a table's own key order would put
 * integer-like ids first).
 */
export function orderConversations(conversations: Table<Conversation>, arrival: readonly string[]): string[] {
  const keyed = arrival.flatMap((id, rank) => {
    const conversation = conversations[id];
    return conversation ? [{ id, pinned: conversation.pinned, activity: activityOf(conversation), rank }] : [];
  });
  keyed.sort((a, b) => {
    if (a.pinned !== b.pinned) return a.pinned ? -1 : 1;
    if (a.activity !== b.activity) return a.activity > b.activity ? -1 : 1;
    return a.rank - b.rank;
  });
  return keyed.map((entry) => entry.id);
}

function comesBefore(a: Conversation, b: Conversation): boolean | null {
  if (a.pinned !== b.pinned) return a.pinned;
  const activityA = activityOf(a);
  const activityB = activityOf(b);
  return activityA === activityB ? null : activityA > activityB;
}

/**
 * The order after one conversation was put into the table: the others keep their places and
 * that one moves to where it belongs, found by binary search. The same list when nothing moved.
 */
export function placeConversation(
  previous: readonly string[],
  conversations: Table<Conversation>,
  arrival: readonly string[],
  id: string,
): readonly string[] {
  const placed = conversations[id];
  const others = previous.filter((held) => held !== id && held in conversations);
  if (others.length !== previous.length - (previous.includes(id) ? 1 : 0)) return orderConversations(conversations, arrival);
  if (!placed) return others;
  let ranks: Map<string, number> | null = null;
  const before = (other: string) => {
    const verdict = comesBefore(conversations[other]!, placed);
    if (verdict !== null) return verdict;
    // Equal keys: the order in which the conversations were first put into the table.
    ranks ??= new Map(arrival.map((key, rank) => [key, rank]));
    return ranks.get(other)! < ranks.get(id)!;
  };
  let lo = 0;
  let hi = others.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (before(others[mid]!)) lo = mid + 1;
    else hi = mid;
  }
  if (previous[lo] === id && others.length === previous.length - 1) return previous;
  others.splice(lo, 0, id);
  return others;
}
