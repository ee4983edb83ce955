// A timeline mostly grows at its end: a live message is appended and every record before it
// stays the same object, so work over the list can start where the last list ended.

/** Whether `after` holds every item of `before`, the very same and in place, at its start. */
export function startsWithAll<T>(before: readonly T[], after: readonly T[]): boolean {
  if (after.length < before.length) return false;
  // From the end: a changed record is most often a recent one.
  for (let i = before.length - 1; i >= 0; i -= 1) if (after[i] !== before[i]) return false;
  return true;
}

/** Whether both lists hold the very same items in the same places. */
export function sameItems<T>(a: readonly T[], b: readonly T[]): boolean {
  return a.length === b.length && a.every((item, i) => item === b[i]);
}
