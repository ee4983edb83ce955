// The members records are made of. Texts have no length limit. A member that may be absent
// takes its default when the server sends something of another type; a list of records keeps
// the entries that can be read.

import { z } from 'zod';
import { NOT_PLAIN, quickReaderOf } from './quick';
import { isPlainId, readRecord } from './reader';

export const text = z.string();
export const id = z.string().refine(isPlainId, 'a plain id');
export const int = z.int();
export const num = z.number();
export const flag = z.boolean();

/** May be absent or null; anything else unreadable reads as null. */
export function optional<S extends z.ZodType>(schema: S) {
  return schema.nullish().catch(null);
}

/** Always given, null when unknown; anything unreadable reads as null. */
export function orNull<S extends z.ZodType>(schema: S) {
  return schema.nullable().catch(null);
}

/** Given only on some records (never null); anything unreadable reads as absent. */
export function ifGiven<S extends z.ZodType>(schema: S) {
  return schema.optional().catch(undefined);
}

/** Set by the client on its own copies: whatever the server sends there reads as absent. */
export function clientOnly<T>() {
  return z
    .custom<T>(() => false)
    .optional()
    .catch(undefined);
}

// Only whether it is a list: a list schema would visit and copy each of thousands of entries
// before the reading below visits them again.
const entries = z.custom<unknown[]>((value) => Array.isArray(value), 'a list');

/** A list of records of one kind without the entries that cannot be read. */
export function listOf<S extends z.ZodType>(kind: string, schema: S) {
  return entries.transform((values) => {
    const kept: z.output<S>[] = [];
    const quickly = quickReaderOf(schema);
    for (const value of values) {
      const quick = quickly === null ? NOT_PLAIN : quickly(value);
      const record = quick === NOT_PLAIN ? readRecord(kind, schema, value) : quick;
      if (record !== null) kept.push(record);
    }
    return kept;
  });
}

function isText(value: unknown): value is string {
  return typeof value === 'string';
}

function isId(value: unknown): value is string {
  return typeof value === 'string' && isPlainId(value);
}

export const textList = entries.transform((values) => values.filter(isText));
export const idList = entries.transform((values) => values.filter(isId));

const plainObject = z.custom<Record<string, unknown>>(
  (value) => typeof value === 'object' && value !== null && !Array.isArray(value),
  'an object',
);

/** Id -> list of ids; entries under a refused id or holding no list are left out. */
export const idListMap = plainObject.transform((map) => {
  const read: Record<string, string[]> = {};
  for (const [key, value] of Object.entries(map)) {
    if (isPlainId(key) && Array.isArray(value)) read[key] = value.filter(isId);
  }
  return read;
});
