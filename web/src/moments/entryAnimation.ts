// Which feed cards slide in after a render: the opening set once, then only the new ones on top.

export const ENTRY_LIMIT = 8;
export const ENTRY_STAGGER = 0.04;

export interface EntryPlan {
  count: number;
  stagger: number;
}

/** `previousSeen`: the ids of the posts at the last pass; null before the opening animation ran. */
export function entryPlan(ids: readonly string[], previousSeen: ReadonlySet<string> | null): EntryPlan {
  if (previousSeen === null) return { count: Math.min(ENTRY_LIMIT, ids.length), stagger: ENTRY_STAGGER };
  let fresh = 0;
  while (fresh < ids.length && !previousSeen.has(ids[fresh]!)) fresh++;
  const count = Math.min(ENTRY_LIMIT, fresh);
  return { count, stagger: count > 1 ? ENTRY_STAGGER : 0 };
}
