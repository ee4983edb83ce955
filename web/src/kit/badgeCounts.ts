export const BADGE_COUNT_CAP = 99;

/** The text of a count badge, or null when no badge is shown. */
export function badgeText(count: number): string | null {
  if (!(count > 0)) return null;
  return count > BADGE_COUNT_CAP ? `${BADGE_COUNT_CAP}+` : String(count);
}

/** The keys whose count rose since the previous counts; a key seen for the first time rose from 0. */
export function grownBadgeKeys(
  previous: Readonly<Record<string, number>>,
  next: Readonly<Record<string, number>>,
): string[] {
  return Object.keys(next).filter((key) => (next[key] ?? 0) > (previous[key] ?? 0));
}

/** Whether both maps hold the same keys with the same counts. */
export function sameBadgeCounts(a: Readonly<Record<string, number>>, b: Readonly<Record<string, number>>): boolean {
  if (a === b) return true;
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((key) => Object.hasOwn(b, key) && a[key] === b[key]);
}

/** A stable text of a count map, so an effect re-runs only when some key:count pair changed. */
export function badgeCountsSignature(counts: Readonly<Record<string, number>>): string {
  return Object.keys(counts)
    .sort()
    .map((key) => `${JSON.stringify(key)}:${counts[key]}`)
    .join(',');
}
