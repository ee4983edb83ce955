// Windows of a conversation's messages: the newest end, before a seq, after a seq, or
// around one, each with flags for what lies beyond its ends.
import type { StoredMessage } from './records.js';

export type PagePosition = { kind: 'newest' } | { kind: 'before' | 'after' | 'around'; seq: number };

export interface Page {
  messages: StoredMessage[];
  hasMore: boolean;
  hasMoreBefore?: boolean;
  hasMoreAfter?: boolean;
}

/** `messages` is in seq order. */
export function pageOf(messages: readonly StoredMessage[], position: PagePosition, limit: number): Page {
  switch (position.kind) {
    case 'newest': {
      return { messages: messages.slice(-limit), hasMore: messages.length > limit };
    }
    case 'before': {
      const older = messages.filter((message) => message.seq < position.seq);
      return { messages: older.slice(-limit), hasMore: older.length > limit };
    }
    case 'after': {
      const newer = messages.filter((message) => message.seq > position.seq);
      const page = newer.slice(0, limit);
      const hasMoreBefore = messages.length > newer.length;
      return { messages: page, hasMore: hasMoreBefore, hasMoreBefore, hasMoreAfter: newer.length > limit };
    }
    case 'around': {
      const older = messages.filter((message) => message.seq < position.seq);
      const rest = messages.filter((message) => message.seq >= position.seq);
      const before = older.slice(-Math.floor(limit / 2));
      const after = rest.slice(0, limit - before.length);
      const hasMoreBefore = older.length > before.length;
      return { messages: [...before, ...after], hasMore: hasMoreBefore, hasMoreBefore, hasMoreAfter: rest.length > after.length };
    }
  }
}
