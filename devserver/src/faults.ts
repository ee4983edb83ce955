// Faults injected per route: a request of the given server, method and path pattern gets
// the fault instead of (or, for a delay or a hold, before) its normal answer.
import { HttpError, jsonReply, textReply, type Reply, type ServerName } from './http.js';
import { compilePattern, matchPattern, type PathPattern } from './router.js';

export type FaultAction =
  | { kind: 'status'; status: number; body?: unknown }
  | { kind: 'text'; status: number; text: string; contentType: string }
  | { kind: 'delay'; ms: number }
  | { kind: 'hold' }
  | { kind: 'hang' };

export interface FaultSpec {
  server: ServerName;
  method: string;
  path: string;
  /** Sticky faults stay until removed or reset; the others apply to one request. */
  sticky: boolean;
  action: FaultAction;
}

export interface Fault extends FaultSpec {
  id: string;
}

export function faultReply(action: Extract<FaultAction, { kind: 'status' | 'text' }>): Reply {
  if (action.kind === 'text') return textReply(action.status, action.text, action.contentType);
  return action.body === undefined ? { status: action.status, body: { kind: 'empty' } } : jsonReply(action.status, action.body);
}

export class FaultTable {
  private faults: { fault: Fault; pattern: PathPattern }[] = [];
  private nextId = 1;

  add(requested: FaultSpec): Fault {
    const fault: Fault = { id: `f${this.nextId++}`, ...requested };
    this.faults.push({ fault, pattern: compilePattern(requested.path) });
    return fault;
  }

  /** The first fault, in the order added, that fits the request; a one-shot fault is used up. */
  take(server: ServerName, method: string, path: string): FaultAction | undefined {
    const index = this.faults.findIndex(
      ({ fault, pattern }) => fault.server === server && fault.method === method && fits(pattern, path),
    );
    const entry = this.faults[index];
    if (entry === undefined) return undefined;
    if (!entry.fault.sticky) this.faults.splice(index, 1);
    return entry.fault.action;
  }

  list(): Fault[] {
    return this.faults.map(({ fault }) => fault);
  }

  remove(id: string): boolean {
    const before = this.faults.length;
    this.faults = this.faults.filter(({ fault }) => fault.id !== id);
    return this.faults.length !== before;
  }

  clear(): void {
    this.faults = [];
  }
}

function fits(pattern: PathPattern, path: string): boolean {
  try {
    return matchPattern(pattern, path) !== undefined;
  } catch {
    return false;
  }
}

function invalid(message: string): HttpError {
  return new HttpError(400, 'INVALID_FAULT', message);
}

function isStatus(value: unknown): value is number {
  return Number.isInteger(value) && (value as number) >= 200 && (value as number) <= 599;
}

function parseAction(input: Record<string, unknown>): FaultAction {
  switch (input.kind) {
    case 'status':
      if (!isStatus(input.status)) throw invalid('status must be an HTTP status from 200 to 599');
      return input.body === undefined ? { kind: 'status', status: input.status } : { kind: 'status', status: input.status, body: input.body };
    case 'text':
      if (!isStatus(input.status)) throw invalid('status must be an HTTP status from 200 to 599');
      if (typeof input.text !== 'string') throw invalid('text must be a string');
      if (input.contentType !== undefined && typeof input.contentType !== 'string') throw invalid('contentType must be a string');
      return { kind: 'text', status: input.status, text: input.text, contentType: input.contentType ?? 'text/html; charset=utf-8' };
    case 'delay':
      if (!Number.isInteger(input.ms) || (input.ms as number) < 0) throw invalid('ms must be a whole number of milliseconds');
      return { kind: 'delay', ms: input.ms as number };
    case 'hold':
      return { kind: 'hold' };
    case 'hang':
      return { kind: 'hang' };
    default:
      throw invalid('kind must be "status", "text", "delay", "hold" or "hang"');
  }
}

/** Reads a fault from a control request's body. */
export function parseFaultSpec(input: unknown): FaultSpec {
  if (typeof input !== 'object' || input === null || Array.isArray(input)) throw invalid('the fault must be a JSON object');
  const fields = input as Record<string, unknown>;
  if (fields.server !== 'account' && fields.server !== 'messaging') throw invalid('server must be "account" or "messaging"');
  if (typeof fields.method !== 'string' || fields.method === '') throw invalid('method must be a string');
  if (typeof fields.path !== 'string' || !fields.path.startsWith('/')) throw invalid('path must be a pattern beginning with "/"');
  if (fields.sticky !== undefined && typeof fields.sticky !== 'boolean') throw invalid('sticky must be a boolean');
  try {
    compilePattern(fields.path);
  } catch (error) {
    throw invalid((error as Error).message);
  }
  return {
    server: fields.server,
    method: fields.method.toUpperCase(),
    path: fields.path,
    sticky: fields.sticky ?? false,
    action: parseAction(fields),
  };
}
