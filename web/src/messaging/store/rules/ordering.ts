// Sort orders of messages and conversations.

import type { Conversation, Message } from '../../api';
import type { KeyedTable } from '../keyedTable';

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
export function orderConversations(conversations: KeyedTable<Conversation>, arrival: readonly string[]): string[] {
  const held: Conversation[] = [];
  for (const id of arrival) {
    const conversation = conversations.get(id);
    if (conversation) held.push(conversation);
  }
  return orderOfArrived(held);
}

/** The ids of these conversations (distinct, in the order they arrived) in list order. */
export function orderOfArrived(conversations: readonly Conversation[]): string[] {
  const keyed = conversations.map((conversation, rank) => ({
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

function comesBefore(a: Conversation, b: Conversation): boolean | null {
  if (a.pinned !== b.pinned) return a.pinned;
  const activityA = activityOf(a);
  const activityB = activityOf(b);
  return activityA === activityB ? null : activityA > activityB;
}

/**
 * The order after one conversation was put into the table (`previous` being the order of the
 * table before): the others keep their places and that one moves to where it belongs, found by
 * binary search, so only the conversations on the search path are looked at. The same list when
 * nothing moved.
 */
export function placeConversation(
  previous: readonly string[],
  conversations: KeyedTable<Conversation>,
  arrival: readonly string[],
  id: string,
): readonly string[] {
  const placed = conversations.get(id);
  const from = previous.indexOf(id);
  if (!placed) return from < 0 ? previous : previous.filter((held) => held !== id);
  // The others, as if the conversation were taken out, without copying them.
  const other = (index: number) => previous[from < 0 || index < from ? index : index + 1]!;
  let ranks: Map<string, number> | null = null;
  const before = (other: string) => {
    const verdict = comesBefore(conversations.get(other)!, placed);
    if (verdict !== null) return verdict;
    // Equal keys: the order in which the conversations were first put into the table.
    ranks ??= new Map(arrival.map((key, rank) => [key, rank]));
    return ranks.get(other)! < ranks.get(id)!;
  };
  let lo = 0;
  let hi = from < 0 ? previous.length : previous.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (before(other(mid))) lo = mid + 1;
    else hi = mid;
  }
  if (lo === from) return previous;
  const next = previous.slice();
  if (from < 0) next.splice(lo, 0, id);
  else if (lo < from) for (let i = from; i > lo; i--) next[i] = previous[i - 1]!;
  else for (let i = from; i < lo; i++) next[i] = previous[i + 1]!;
  next[lo] = id;
  return next;
}
