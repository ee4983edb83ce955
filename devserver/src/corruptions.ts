// Corruptions: the normal answer of a route, or a live event on its way to a user, changed
// after the server made it, so a client meets wrong-typed members and broken bodies that come
// from operations that really happened.
import { HttpError, type Reply, type ServerName } from './http.js';
import { generatedText } from './generated-text.js';
import { compilePattern, matchPattern, type PathPattern } from './router.js';

export const MAX_GENERATED_TEXT = 16 * 1024 * 1024;
const JSON_CONTENT_TYPE = 'application/json; charset=utf-8';

export type CorruptionTarget =
  | { kind: 'reply'; server: ServerName; method: string; path: string }
  /** Without a user, the first user whose socket gets an event of the type. */
  | { kind: 'event'; type: string; userId?: string };

export type Change =
  /** `member` is a dotted path ("message.senderId", "messages.0.text"); "" is the whole body. */
  | { kind: 'set'; member: string; value: unknown }
  | { kind: 'set-text'; member: string; textLength: number }
  | { kind: 'raw'; text: string; contentType: string }
  | { kind: 'cut'; at: number };

export interface CorruptionSpec {
  target: CorruptionTarget;
  change: Change;
  /** Sticky corruptions stay until removed or reset; the others change one reply or event. */
  sticky: boolean;
}

export interface Corruption extends CorruptionSpec {
  id: string;
}

/** What goes over the wire: a JSON value still to be serialised, or the text itself. */
type Wire = { kind: 'json'; value: unknown } | { kind: 'text'; text: string; contentType?: string };

function ownMember(container: object, key: string): unknown {
  return Object.prototype.hasOwnProperty.call(container, key) ? (container as Record<string, unknown>)[key] : undefined;
}

function isContainer(value: unknown): value is object {
  return typeof value === 'object' && value !== null;
}

/** Sets a member even when its name is "__proto__", which plain assignment would not store. */
function defineMember(container: object, key: string, value: unknown): void {
  Object.defineProperty(container, key, { value, enumerable: true, writable: true, configurable: true });
}

/**
 * The value with the member at the path set. Members on the way that are missing or not
 * objects become empty objects; the value is a copy, the server's own records stay as they are.
 */
export function setMember(root: unknown, member: string, value: unknown): unknown {
  if (member === '') return value;
  const copy = JSON.parse(JSON.stringify(root) ?? 'null') as unknown;
  const keys = member.split('.');
  const top = isContainer(copy) ? copy : {};
  let container: object = top;
  for (const key of keys.slice(0, -1)) {
    let next = ownMember(container, key);
    if (!isContainer(next)) {
      next = {};
      defineMember(container, key, next);
    }
    container = next as object;
  }
  defineMember(container, keys.at(-1) ?? '', value);
  return top;
}

/** The wire after the change, or undefined when the change cannot take this body. */
function applyChange(change: Change, wire: Wire): Wire | undefined {
  switch (change.kind) {
    case 'raw':
      return { kind: 'text', text: change.text, contentType: change.contentType };
    case 'cut':
      if (wire.kind !== 'json') return undefined;
      return { kind: 'text', text: (JSON.stringify(wire.value) ?? 'null').slice(0, change.at), contentType: JSON_CONTENT_TYPE };
    case 'set':
      return wire.kind === 'json' ? { kind: 'json', value: setMember(wire.value, change.member, change.value) } : undefined;
    case 'set-text':
      return wire.kind === 'json' ? { kind: 'json', value: setMember(wire.value, change.member, generatedText(change.textLength)) } : undefined;
  }
}

function fits(pattern: PathPattern, path: string): boolean {
  try {
    return matchPattern(pattern, path) !== undefined;
  } catch {
    return false;
  }
}

export class CorruptionTable {
  private entries: { corruption: Corruption; pattern?: PathPattern }[] = [];
  private nextId = 1;

  add(spec: CorruptionSpec): Corruption {
    const corruption: Corruption = { id: `x${this.nextId++}`, ...spec };
    this.entries.push({ corruption, pattern: spec.target.kind === 'reply' ? compilePattern(spec.target.path) : undefined });
    return corruption;
  }

  list(): Corruption[] {
    return this.entries.map(({ corruption }) => corruption);
  }

  remove(id: string): boolean {
    const before = this.entries.length;
    this.entries = this.entries.filter(({ corruption }) => corruption.id !== id);
    return this.entries.length !== before;
  }

  clear(): void {
    this.entries = [];
  }

  /** The normal reply with every corruption that fits it applied. */
  corruptReply(server: ServerName, method: string, path: string, reply: Reply): Reply {
    if (this.entries.length === 0) return reply;
    const { body } = reply;
    const wire: Wire | undefined =
      body.kind === 'json' ? { kind: 'json', value: body.value } : body.kind === 'text' ? { kind: 'text', text: body.text, contentType: body.contentType } : undefined;
    const changed = this.applyFitting(
      ({ target }) => target.kind === 'reply' && target.server === server && target.method === method,
      (pattern) => pattern !== undefined && fits(pattern, path),
      // A body of bytes or none at all takes only a whole replacement.
      wire ?? { kind: 'text', text: '' },
      wire === undefined,
    );
    if (changed === undefined) return reply;
    const next: Reply['body'] =
      changed.kind === 'json' ? { kind: 'json', value: changed.value } : { kind: 'text', text: changed.text, contentType: changed.contentType ?? JSON_CONTENT_TYPE };
    return { ...reply, body: next };
  }

  /** The frame text for one event on its way to one user's sockets. */
  corruptEvent(userId: string, event: unknown): string {
    const type = isContainer(event) ? ownMember(event, 'type') : undefined;
    const changed =
      this.entries.length === 0 || typeof type !== 'string'
        ? undefined
        : this.applyFitting(
            ({ target }) => target.kind === 'event' && target.type === type && (target.userId === undefined || target.userId === userId),
            () => true,
            { kind: 'json', value: event },
            false,
          );
    const wire = changed ?? { kind: 'json', value: event };
    return wire.kind === 'json' ? (JSON.stringify(wire.value) ?? 'null') : wire.text;
  }

  /**
   * Applies, in the order added, each corruption whose target fits and whose change can take
   * the body as it is by then; each one applied is used up unless sticky. Undefined when none applied.
   */
  private applyFitting(
    targetFits: (corruption: Corruption) => boolean,
    pathFits: (pattern: PathPattern | undefined) => boolean,
    start: Wire,
    rawOnly: boolean,
  ): Wire | undefined {
    let wire = start;
    let applied = false;
    for (const entry of [...this.entries]) {
      const { corruption } = entry;
      if (!targetFits(corruption) || !pathFits(entry.pattern)) continue;
      if (rawOnly && corruption.change.kind !== 'raw') continue;
      const next = applyChange(corruption.change, wire);
      if (next === undefined) continue;
      wire = next;
      applied = true;
      if (!corruption.sticky) this.entries = this.entries.filter((other) => other !== entry);
    }
    return applied ? wire : undefined;
  }
}

function invalid(message: string): HttpError {
  return new HttpError(400, 'INVALID_CORRUPTION', message);
}

function isCount(value: unknown, max: number): value is number {
  return Number.isInteger(value) && (value as number) >= 0 && (value as number) <= max;
}

function parseTarget(fields: Record<string, unknown>): CorruptionTarget {
  if (fields.event !== undefined) {
    if (fields.path !== undefined || fields.method !== undefined) throw invalid('name either an event or a method and path');
    if (typeof fields.event !== 'string' || fields.event === '') throw invalid('event must be an event type');
    if (fields.userId !== undefined && typeof fields.userId !== 'string') throw invalid('userId must be a user id');
    return fields.userId === undefined ? { kind: 'event', type: fields.event } : { kind: 'event', type: fields.event, userId: fields.userId };
  }
  const server = fields.server ?? 'messaging';
  if (server !== 'account' && server !== 'messaging') throw invalid('server must be "account" or "messaging"');
  if (typeof fields.method !== 'string' || fields.method === '') throw invalid('method must be a string');
  if (typeof fields.path !== 'string' || !fields.path.startsWith('/')) throw invalid('path must be a pattern beginning with "/"');
  try {
    compilePattern(fields.path);
  } catch (error) {
    throw invalid((error as Error).message);
  }
  return { kind: 'reply', server, method: fields.method.toUpperCase(), path: fields.path };
}

function parseChange(fields: Record<string, unknown>): Change {
  const given = ['set', 'raw', 'cutAt'].filter((key) => fields[key] !== undefined);
  if (given.length !== 1) throw invalid('give exactly one of set, raw and cutAt');
  if (fields.raw !== undefined) {
    if (typeof fields.raw !== 'string') throw invalid('raw must be a string');
    if (fields.contentType !== undefined && typeof fields.contentType !== 'string') throw invalid('contentType must be a string');
    return { kind: 'raw', text: fields.raw, contentType: fields.contentType ?? JSON_CONTENT_TYPE };
  }
  if (fields.cutAt !== undefined) {
    if (!isCount(fields.cutAt, Number.MAX_SAFE_INTEGER)) throw invalid('cutAt must be a whole number of characters');
    return { kind: 'cut', at: fields.cutAt };
  }
  const member = fields.set;
  if (typeof member !== 'string' || (member !== '' && member.split('.').some((key) => key === ''))) {
    throw invalid('set must be a dotted member path such as "message.senderId", or "" for the whole body');
  }
  if (('value' in fields) === (fields.textLength !== undefined)) throw invalid('give exactly one of value and textLength');
  if (fields.textLength !== undefined) {
    if (!isCount(fields.textLength, MAX_GENERATED_TEXT)) throw invalid(`textLength must be a whole number up to ${MAX_GENERATED_TEXT}`);
    return { kind: 'set-text', member, textLength: fields.textLength };
  }
  return { kind: 'set', member, value: fields.value };
}

/** Reads a corruption from a control request's body. */
export function parseCorruptionSpec(input: unknown): CorruptionSpec {
  if (typeof input !== 'object' || input === null || Array.isArray(input)) throw invalid('the corruption must be a JSON object');
  const fields = input as Record<string, unknown>;
  if (fields.sticky !== undefined && typeof fields.sticky !== 'boolean') throw invalid('sticky must be a boolean');
  return { target: parseTarget(fields), change: parseChange(fields), sticky: fields.sticky ?? false };
}
