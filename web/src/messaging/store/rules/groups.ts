// Friend groups and conversation groups behave alike: a meta table, a display order and an
// assignment table (member id -> group ids, never an empty list).

import type { ConversationGroup, FriendGroup } from '../../api';
import type { Table } from '../table';

type Assignments = Table<readonly string[]>;

export interface GroupIndex<G> {
  meta: Record<string, G>;
  order: string[];
}

function indexGroups<G extends FriendGroup | ConversationGroup>(groups: readonly G[]): GroupIndex<G> {
  const meta: Record<string, G> = {};
  const order: string[] = [];
  for (const group of groups) {
    if (!(group.id in meta)) order.push(group.id);
    meta[group.id] = group;
  }
  return { meta, order };
}

/** Friend groups: meta table by id and the order as the server's list gives it. */
export function indexFriendGroups(groups: readonly FriendGroup[]): GroupIndex<FriendGroup> {
  return indexGroups(groups);
}

/** Conversation groups: meta table by id and the order as the server's list gives it. */
export function indexConvGroups(groups: readonly ConversationGroup[]): GroupIndex<ConversationGroup> {
  return indexGroups(groups);
}

/**
 * The given ids that exist, in the given order, then the held ids not given, in held order.
 * Groups whose sortOrder differs from their 1-based position get a copy with it.
 */
export function reorderGroups<G extends FriendGroup | ConversationGroup>(
  meta: Table<G>,
  order: readonly string[],
  wanted: readonly string[],
): { meta: Table<G>; order: readonly string[] } {
  const given = wanted.filter((id, index) => id in meta && wanted.indexOf(id) === index);
  const givenSet = new Set(given);
  const nextOrder = [...given, ...order.filter((id) => !givenSet.has(id))];
  let nextMeta: Record<string, G> | null = null;
  nextOrder.forEach((id, index) => {
    const group = meta[id];
    if (group && group.sortOrder !== index + 1) {
      nextMeta ??= { ...meta };
      nextMeta[id] = { ...group, sortOrder: index + 1 };
    }
  });
  const sameOrder = nextOrder.length === order.length && nextOrder.every((id, index) => order[index] === id);
  return { meta: nextMeta ?? meta, order: sameOrder ? order : nextOrder };
}

/** The group appended to the member's list; the same table when already there. */
export function assignmentAdd(assignments: Assignments, memberId: string, groupId: string): Assignments {
  const held = assignments[memberId] ?? [];
  if (held.includes(groupId)) return assignments;
  return { ...assignments, [memberId]: [...held, groupId] };
}

/** The group taken off the member's list, an emptied list removed; the same table when not there. */
export function assignmentRemove(assignments: Assignments, memberId: string, groupId: string): Assignments {
  const held = assignments[memberId];
  if (!held?.includes(groupId)) return assignments;
  const rest = held.filter((id) => id !== groupId);
  const next = { ...assignments };
  if (rest.length > 0) next[memberId] = rest;
  else delete next[memberId];
  return next;
}

/** The group taken off every list, emptied lists removed. */
export function assignmentsWithoutGroup(assignments: Assignments, groupId: string): Assignments {
  let next: Record<string, readonly string[]> | null = null;
  for (const [memberId, groupIds] of Object.entries(assignments)) {
    if (!groupIds.includes(groupId)) continue;
    next ??= { ...assignments };
    const rest = groupIds.filter((id) => id !== groupId);
    if (rest.length > 0) next[memberId] = rest;
    else delete next[memberId];
  }
  return next ?? assignments;
}

/**
 * The groups a wanted order moves, in that order, each with its new 1-based position: held
 * ids whose sortOrder is not their position in the list. Ids that are not held are never sent.
 */
export function movedGroups(
  meta: Table<FriendGroup | ConversationGroup>,
  wanted: readonly string[],
): Array<{ id: string; sortOrder: number }> {
  return wanted.flatMap((id, index) => {
    const group = meta[id];
    return group && group.sortOrder !== index + 1 ? [{ id, sortOrder: index + 1 }] : [];
  });
}
