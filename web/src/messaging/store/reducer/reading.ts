// Read marks: mine, set locally when I mark a conversation read, and the peer's.

import { changeConversation, type Handlers } from './tables';

export const readingHandlers: Handlers<'READ_LOCAL' | 'PEER_READ'> = {
  READ_LOCAL(state, { convId, seq }) {
    return changeConversation(state, convId, (conversation) =>
      conversation.unread === 0 && conversation.myLastReadSeq >= seq
        ? conversation
        : { ...conversation, unread: 0, myLastReadSeq: Math.max(conversation.myLastReadSeq, seq) },
    );
  },

  PEER_READ(state, { convId, userId, seq }) {
    if (userId === state.meId) return state;
    return changeConversation(state, convId, (conversation) =>
      conversation.peerLastReadSeq >= seq ? conversation : { ...conversation, peerLastReadSeq: seq },
    );
  },
};
