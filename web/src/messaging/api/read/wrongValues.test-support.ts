// The table behind the reader tests: every member of a valid record replaced by a value of each
// JSON kind in turn, and what the reader must make of it.

import { expect, vi } from 'vitest';

/** A text far past any length a person would type; it is still a text. */
export const HUGE_TEXT = 'x'.repeat(10 * 1024 * 1024);

export const WRONG_VALUES: ReadonlyArray<readonly [string, unknown]> = [
  ['a number', 42],
  ['a text', '数'],
  ['null', null],
  ['a list', []],
  ['an object', {}],
  ['a huge text', HUGE_TEXT],
];

/** The names every object inherits; an id must never be one of them. */
export const INHERITED_NAMES = ['__proto__', 'constructor', 'toString', 'hasOwnProperty'];

export type JsonRecord = Record<string, unknown>;

export interface RecordRules {
  /** Members with a default: what a value of another type reads as (undefined: absent). */
  defaults?: JsonRecord;
  /** Text members that take only some texts. */
  closed?: readonly string[];
}

function jsonKind(value: unknown): string {
  if (value === null) return 'null';
  return Array.isArray(value) ? 'list' : typeof value;
}

export type Outcome = { read: JsonRecord } | { dropped: true };

/**
 * A value of the kind the valid record holds is kept (any text for a free text, any number, any
 * list, null where null is the default); an object is no record of any kind. Anything else takes
 * the member's default, or the record is dropped.
 */
export function expectedOutcome(fixture: JsonRecord, member: string, wrong: unknown, rules: RecordRules): Outcome {
  const defaults = rules.defaults ?? {};
  const kind = jsonKind(wrong);
  const sameKind = kind === jsonKind(fixture[member]) && kind !== 'object';
  const kept = (sameKind && !(kind === 'string' && rules.closed?.includes(member))) || (wrong === null && defaults[member] === null);
  if (kept) return { read: { ...fixture, [member]: wrong } };
  if (member in defaults) return { read: { ...fixture, [member]: defaults[member] } };
  return { dropped: true };
}

/** Runs `read` and checks it against the outcome: the record as expected and silent, or null and one console line. */
export function expectReading(
  read: () => unknown,
  outcome: Outcome,
  kind: string,
  member: string,
  label: string,
): void {
  const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  try {
    const result = read();
    if ('read' in outcome) {
      expect(result, label).toEqual(outcome.read);
      expect(warn, label).not.toHaveBeenCalled();
    } else {
      expect(result, label).toBeNull();
      expect(warn, label).toHaveBeenCalledTimes(1);
      expect(String(warn.mock.calls[0]?.[0]), label).toMatch(new RegExp(`^${escape(kind)}: dropped, ${escape(member)}[ .]`));
    }
  } finally {
    warn.mockRestore();
  }
}

function escape(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}
