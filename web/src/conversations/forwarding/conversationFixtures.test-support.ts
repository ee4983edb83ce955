import type { Conversation } from '../../messaging/api';

/** A conversation of the store with every flag at rest; `fields` give its identity. */
export function conversationOf(fields: Pick<Conversation, 'id' | 'type' | 'name'> & Partial<Conversation>): Conversation {
  return {
    unread: 0,
    myLastReadSeq: 0,
    peerLastReadSeq: 0,
    createdAt: '2026-12-16T00:00:00.000Z',
    pinned: false,
    muted: false,
    mentioned: false,
    ...fields,
  };
}
