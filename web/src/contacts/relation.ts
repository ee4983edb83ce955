// How a user stands to the signed-in user, and the one-line handle shown under a user's name.

import type { FriendRequest, User, UserRelation } from '../messaging/api';

export type Relation = 'self' | UserRelation;

/**
 * The first test that matches wins: self, friend, a request I sent them, a request they sent me,
 * else what the server said about the user (a user record without one counts as "none").
 */
export function relationOf(
  user: User,
  meId: string | null,
  friendIds: ReadonlySet<string>,
  incoming: readonly FriendRequest[],
  outgoing: readonly FriendRequest[],
): Relation {
  if (meId !== null && user.id === meId) return 'self';
  if (friendIds.has(user.id)) return 'friend';
  if (outgoing.some((request) => request.to.id === user.id)) return 'outgoing';
  if (incoming.some((request) => request.from.id === user.id)) return 'incoming';
  return user.relation ?? 'none';
}

export function userHandleLine(user: User): string {
  const parts: string[] = [];
  if (user.username) parts.push(`@${user.displayUsername || user.username}`);
  if (user.email) parts.push(user.email);
  return parts.length > 0 ? parts.join(' · ') : '-';
}
