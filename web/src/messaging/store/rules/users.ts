// User records and the friend list's derived tables.

import type { User } from '../../api';
import type { Table } from '../table';
import { sameRecord } from './sameRecord';

/**
 * Each present record replaces the held one whole; the same table when none is given or every
 * one equals the held record.
 */
export function upsertUsers(users: Table<User>, records: ReadonlyArray<User | null | undefined>): Table<User> {
  const present = records.filter((record): record is User => record != null && !sameRecord(users[record.id], record));
  if (present.length === 0) return users;
  const next: Record<string, User> = { ...users };
  for (const record of present) next[record.id] = record;
  return next;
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
