// Value equality of server records: a record read again from the server is a new object even
// when nothing in it changed, and holding on to the old one keeps everything that depends on
// it from being recomputed or redrawn.

/** The same primitives, arrays and plain objects, member by member. */
export function sameRecord(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const keysA = Object.keys(a);
  if (keysA.length !== Object.keys(b).length) return false;
  const recordA = a as Record<string, unknown>;
  const recordB = b as Record<string, unknown>;
  return keysA.every((key) => Object.hasOwn(recordB, key) && sameRecord(recordA[key], recordB[key]));
}
