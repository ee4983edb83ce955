import type { Control } from './control';

// Typed calls of the devserver's hostile controls: corruptions of a route's reply or of a live
// event after the server has done its work, and floods of messages posted at once.

export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

/** What a corruption does: set one member (a dotted path, "" for the whole body), or replace the whole text. */
export type Change =
  | { set: string; value: JsonValue }
  /** The member becomes the server's generated text of this many characters. */
  | { set: string; textLength: number }
  | { raw: string; contentType?: string }
  /** The normal JSON text cut to its first `cutAt` characters. */
  | { cutAt: number };

export interface ReplyTarget {
  method: string;
  /** A pattern with `:param` segments, or a literal path. */
  path: string;
  server?: 'messaging' | 'account';
}

export interface EventTarget {
  /** The event's `type`. */
  event: string;
  /** Without one, the first user with a socket that gets an event of the type. */
  userId?: string;
}

export interface CorruptionRecord {
  id: string;
  target: { kind: 'reply' | 'event' } & Record<string, unknown>;
  change: { kind: string } & Record<string, unknown>;
  sticky: boolean;
}

export interface FloodOptions {
  conversationId: string;
  senderId: string;
  count: number;
  /** Each text filled with the generated text up to this many characters. */
  textSize?: number;
  /** "@name" mentions in each text, of the other members in turn. */
  mentions?: number;
  /** Message n's text begins "label n/count". */
  label?: string;
}

export interface FloodResult {
  sent: number;
  firstSeq: number | null;
  lastSeq: number | null;
}

export interface HostileServer {
  /** The next reply of the route is changed (every reply while sticky); answers the corruption's id. */
  corruptReply(target: ReplyTarget, change: Change, options?: { sticky?: boolean }): Promise<string>;
  /** The next event of the type (to that user) is changed. */
  corruptEvent(target: EventTarget, change: Change, options?: { sticky?: boolean }): Promise<string>;
  /** The corruptions not yet used up. */
  pending(): Promise<CorruptionRecord[]>;
  clear(): Promise<void>;
  /** Answers once every message is stored and every member's socket has taken its events. */
  flood(options: FloodOptions): Promise<FloodResult>;
}

export function hostileServer(control: Control): HostileServer {
  const corrupt = async (target: ReplyTarget | EventTarget, change: Change, sticky = false) => {
    const { corruption } = (await control('POST', 'corrupt', { ...target, ...change, sticky })) as { corruption: CorruptionRecord };
    return corruption.id;
  };
  return {
    corruptReply: (target, change, options) => corrupt(target, change, options?.sticky),
    corruptEvent: (target, change, options) => corrupt(target, change, options?.sticky),
    pending: async () => ((await control('GET', 'corrupt')) as { corruptions: CorruptionRecord[] }).corruptions,
    clear: async () => {
      await control('DELETE', 'corrupt');
    },
    flood: async (options) => (await control('POST', 'flood', options)) as FloodResult,
  };
}

/** The devserver's generated text: this pattern repeated and cut to the length asked. */
export const GENERATED_TEXT_PATTERN = '长文本 Nuvik 0123456789 ';

export function generatedText(length: number): string {
  return GENERATED_TEXT_PATTERN.repeat(Math.ceil(length / GENERATED_TEXT_PATTERN.length)).slice(0, length);
}

/** The start of a flood message's text, which names it. */
export function floodHead(label: string, n: number, count: number): string {
  return `${label} ${n}/${count}`;
}
