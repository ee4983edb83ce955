// Friend request lists read by a refresh, against what changed while they were on their way.

import type { FriendRequest } from '../../api';

/**
 * The lists a refresh lands are older than a request that arrived (or was sent) while it ran,
 * and than one handled meanwhile: those changes stand, the rest is the server's list.
 * `before` is what was held when the lists were asked for, `held` what is held now.
 */
export function mergeListedRequests(
  listed: readonly FriendRequest[],
  before: readonly FriendRequest[],
  held: readonly FriendRequest[],
): FriendRequest[] {
  const beforeIds = new Set(before.map((request) => request.id));
  const heldIds = new Set(held.map((request) => request.id));
  const listedIds = new Set(listed.map((request) => request.id));
  const arrived = held.filter((request) => !beforeIds.has(request.id) && !listedIds.has(request.id));
  const stillThere = listed.filter((request) => heldIds.has(request.id) || !beforeIds.has(request.id));
  return [...arrived, ...stillThere];
}
