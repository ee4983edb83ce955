// A quick way through a long list of records: a record of exactly the expected shape (every
// member of its type, or null where null is allowed) reads as its schema would read it, without
// the schema's machinery. Anything else is left to the schema, which alone decides and reports.

import type { z } from 'zod';
import { isPlainId, isRecordValue } from './reader';

/** Said of a record that is not of the plain shape: the schema reads it. */
export const NOT_PLAIN: unique symbol = Symbol('not plain');
type NotPlain = typeof NOT_PLAIN;

/** How a member of a plain record is read: its value, or NOT_PLAIN. */
type Check = (value: unknown) => unknown;

/** What a member is when the record does not hold it. */
type WhenAbsent = 'left out' | 'null' | 'not plain';

export interface QuickMember {
  check: Check;
  /** Null is a plain value of the member. */
  nullable: boolean;
  absent: WhenAbsent;
}

const same =
  (test: (value: unknown) => boolean): Check =>
  (value) =>
    test(value) ? value : NOT_PLAIN;

export const quickText = same((value) => typeof value === 'string');
export const quickId = same((value) => typeof value === 'string' && isPlainId(value));
export const quickInt = same((value) => Number.isSafeInteger(value));
export const quickFlag = same((value) => typeof value === 'boolean');
export const quickOneOf = (values: readonly string[]): Check => same((value) => typeof value === 'string' && values.includes(value));

/** Always given, never null (the schema's plain member). */
export const required = (check: Check): QuickMember => ({ check, nullable: false, absent: 'not plain' });
/** May be absent or null (`optional`). */
export const maybe = (check: Check): QuickMember => ({ check, nullable: true, absent: 'left out' });
/** Null when unknown (`orNull`). */
export const nullWhenAbsent = (check: Check): QuickMember => ({ check, nullable: true, absent: 'null' });
/** Given only on some records, never null (`ifGiven`). */
export const givenOnly = (check: Check): QuickMember => ({ check, nullable: false, absent: 'left out' });

/**
 * The reading of a plain record: the record itself, or a copy where members are filled in. A plain
 * record holds only members of the schema, so it reads as the schema would read it, its members
 * in the record's own order.
 */
export function quickRecord(members: Record<string, QuickMember>): Check {
  const byKey = new Map(Object.entries(members));
  const requiredCount = [...byKey.values()].filter((member) => member.absent === 'not plain').length;
  const nullWhenLeftOut = [...byKey].filter(([, member]) => member.absent === 'null').map(([key]) => key);
  return (value) => {
    if (!isRecordValue(value)) return NOT_PLAIN;
    let required = 0;
    let nested: [string, unknown][] | null = null;
    for (const key in value) {
      const member = byKey.get(key);
      const held = value[key];
      // A member given as undefined is held all the same, and the schema reads that itself.
      if (member === undefined || held === undefined) return NOT_PLAIN;
      if (member.absent === 'not plain') required++;
      if (held === null) {
        if (!member.nullable) return NOT_PLAIN;
        continue;
      }
      const checked = member.check(held);
      if (checked === NOT_PLAIN) return NOT_PLAIN;
      // A nested record reads as a copy of its own.
      if (checked !== held) (nested ??= []).push([key, checked]);
    }
    if (required !== requiredCount) return NOT_PLAIN;
    const missing = nullWhenLeftOut.filter((key) => !(key in value));
    // A plain record wanting nothing filled in is already its reading: a list of thousands is
    // not copied record by record.
    if (nested === null && missing.length === 0) return value;
    const read: Record<string, unknown> = { ...value };
    if (nested !== null) for (const [key, checked] of nested) read[key] = checked;
    for (const key of missing) read[key] = null;
    return read;
  };
}

const quickReaders = new WeakMap<z.ZodType, Check>();

/** The schema, read quickly wherever a record of it is plain. */
export function withQuickReading<S extends z.ZodType>(schema: S, read: Check): S {
  quickReaders.set(schema, read);
  return schema;
}

/** The schema's reading of plain records (a record, or NOT_PLAIN); null when it has none. */
export function quickReaderOf<S extends z.ZodType>(schema: S): ((value: unknown) => z.output<S> | NotPlain) | null {
  return (quickReaders.get(schema) as ((value: unknown) => z.output<S> | NotPlain) | undefined) ?? null;
}

/** The schema's reading of a plain record, or NOT_PLAIN. */
export function quickReading<S extends z.ZodType>(schema: S, value: unknown): z.output<S> | NotPlain {
  const read = quickReaderOf(schema);
  return read === null ? NOT_PLAIN : read(value);
}

/** The quick reading of a nested record of this schema (registered before it is read). */
export function quickOf(schema: z.ZodType): Check {
  let read: Check | null = null;
  return (value) => (read ??= quickReaderOf(schema) ?? (() => NOT_PLAIN))(value);
}
