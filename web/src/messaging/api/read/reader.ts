// Whatever the server sends is read here before anything else sees it. A record that cannot
// be read is dropped with one console line that names its kind and the member at fault.

import type { z } from 'zod';

/**
 * An id may become a key of a plain object; one that names a member every object inherits
 * (`__proto__`, `constructor`, `toString`, …) would read or replace that member instead.
 */
export function isPlainId(value: string): boolean {
  // Most ids are shorter or longer than every inherited name, and a lookup of a text read from
  // the wire by name is slow: a list of thousands holds thousands of ids.
  if (value.length < INHERITED_LENGTHS.shortest || value.length > INHERITED_LENGTHS.longest) return true;
  return !(value in Object.prototype);
}

/** A JSON object: not null, not a list. */
export function isRecordValue(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

const INHERITED_LENGTHS = Object.getOwnPropertyNames(Object.prototype).reduce(
  (lengths, name) => ({ shortest: Math.min(lengths.shortest, name.length), longest: Math.max(lengths.longest, name.length) }),
  { shortest: Number.POSITIVE_INFINITY, longest: 0 },
);

const EXPECTED = new Map([
  ['string', 'a text'],
  ['number', 'a number'],
  ['int', 'an integer'],
  ['boolean', 'a boolean'],
  ['array', 'a list'],
  ['object', 'an object'],
  ['record', 'an object'],
]);

function expectation(issue: z.core.$ZodIssue): string {
  switch (issue.code) {
    case 'invalid_type':
      return EXPECTED.get(issue.expected) ?? `a ${issue.expected}`;
    case 'invalid_value':
      return `one of ${issue.values.map(String).join(', ')}`;
    case 'custom':
      // Custom checks name what they expect as their message.
      return issue.message;
    default:
      return 'valid';
  }
}

function depth(faults: z.core.$ZodIssue[]): number {
  return Math.max(0, ...faults.map((fault) => fault.path.length));
}

/** Whether one form of a union came closer than another: its faults lie deeper, else there are fewer. */
function closer(faults: z.core.$ZodIssue[], than: z.core.$ZodIssue[]): boolean {
  const deeper = depth(faults) - depth(than);
  return deeper !== 0 ? deeper > 0 : faults.length < than.length;
}

/** Of a union that matched no form, the fault of the form that came closest. */
function innermost(issue: z.core.$ZodIssue, path: PropertyKey[]): { issue: z.core.$ZodIssue; path: PropertyKey[] } {
  const here = [...path, ...issue.path];
  if (issue.code !== 'invalid_union') return { issue, path: here };
  const closest = issue.errors.reduce<z.core.$ZodIssue[] | undefined>(
    (best, faults) => (best === undefined || closer(faults, best) ? faults : best),
    undefined,
  );
  const first = closest?.[0];
  return first ? innermost(first, here) : { issue, path: here };
}

/** "senderId is not a text": the first fault of a failed read, by the member's path. */
export function describeFault(error: z.ZodError): string {
  const first = error.issues[0];
  if (!first) return 'not valid';
  const { issue, path } = innermost(first, []);
  const expected = expectation(issue);
  return path.length === 0 ? `not ${expected}` : `${path.map(String).join('.')} is not ${expected}`;
}

/** The record read by its schema, or null when it cannot be read (logged once). */
export function readRecord<S extends z.ZodType>(kind: string, schema: S, value: unknown): z.output<S> | null {
  const result = schema.safeParse(value);
  if (result.success) return result.data;
  console.warn(`${kind}: dropped, ${describeFault(result.error)}`);
  return null;
}
