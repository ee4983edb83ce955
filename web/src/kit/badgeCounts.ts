export const BADGE_COUNT_CAP = 99;
/** The largest count the taskbar mark takes (an unsigned 32-bit number). */
export const TASKBAR_COUNT_MAX = 0xffff_ffff;

/**
 * A count as a whole number to add up. Counts come from the server's records, so anything but
 * a finite number (a text such as "99", NaN, null) counts as 0, as does a count below 0;
 * added as it is, a text would turn the sum into a text ("0" + "99" + 2 = "0992").
 */
export function countOf(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.floor(value) : 0;
}

/** The sum of the counts, each taken by `countOf`: always a whole number. */
export function sumCounts(values: Iterable<unknown>): number {
  let total = 0;
  for (const value of values) total += countOf(value);
  return total;
}

/** The count the taskbar mark is given: a whole number the host accepts. */
export function taskbarCount(count: unknown): number {
  return Math.min(countOf(count), TASKBAR_COUNT_MAX);
}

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
