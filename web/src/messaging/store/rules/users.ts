// User records and the friend list's derived tables.

import type { User } from '../../api';
import type { Table } from '../table';
import { sameRecord } from './sameRecord';

/**
 * Each present record replaces the held one whole, and of one user's records the last wins. The
 * held object stays where the winner equals it, and the table stays when no winner differs.
 */
export function upsertUsers(users: Table<User>, records: ReadonlyArray<User | null | undefined>): Table<User> {
  const winners = new Map<string, User>();
  for (const record of records) if (record != null) winners.set(record.id, record);
  let next: Record<string, User> | null = null;
  for (const [id, record] of winners) {
    if (sameRecord(users[id], record)) continue;
    next ??= { ...users };
    next[id] = record;
  }
  return next ?? users;
}

/** Friend id -> remark, for every friend with a non-empty remark. */
export function remarksOf(friends: readonly User[]): Record<string, string> {
  const remarks: Record<string, string> = {};
  for (const friend of friends) {
    if (typeof friend.remark === 'string' && friend.remark !== '') remarks[friend.id] = friend.remark;
  }
  return remarks;
}

/** The assignment table without empty lists. */
export function cleanAssignments(assignments: Readonly<Record<string, readonly string[]>> | null | undefined) {
  const clean: Record<string, readonly string[]> = {};
  for (const [id, groupIds] of Object.entries(assignments ?? {})) {
    if (groupIds.length > 0) clean[id] = groupIds;
  }
  return clean;
}
