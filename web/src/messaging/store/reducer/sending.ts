// Optimistic sending: the pending copy (id = clientId, seq from TEMP_SEQ_BASE) until the
// server's copy replaces it, whichever arrives first, the send reply or the live event.

import type { Message } from '../../api';
import { messagesOf } from '../state';
import { changeConversation, withList, type Handlers } from './tables';

function previewOf(message: Message, at: string) {
  return { text: message.text, at, senderId: message.senderId };
}

export const sendingHandlers: Handlers<
  'OPTIMISTIC_ADD' | 'OPTIMISTIC_CONFIRM' | 'OPTIMISTIC_FAILED' | 'OPTIMISTIC_RETRY' | 'OPTIMISTIC_STRIP_REPLY'
> = {
  OPTIMISTIC_ADD(state, { convId, message }) {
    const next = changeConversation(state, convId, (conversation) => ({
      ...conversation,
      lastMessage: previewOf(message, message.createdAt),
    }));
    return withList(next, convId, messagesOf(state, convId).mergeMessages([message]));
  },

  OPTIMISTIC_CONFIRM(state, { convId, clientId, message }) {
    const held = messagesOf(state, convId);
    const list = held.remove(held.withClientId(clientId).filter((copy) => copy.id !== message.id));
    const heldRecalled = list.get(message.id)?.recalled === true;
    const next = changeConversation(state, convId, (conversation) => {
      const keepPreview = heldRecalled || (conversation.lastMessage?.at ?? '') > message.createdAt;
      const raiseRead = conversation.myLastReadSeq < message.seq;
      if (keepPreview && !raiseRead) return conversation;
      return {
        ...conversation,
        lastMessage: keepPreview ? conversation.lastMessage : previewOf(message, message.createdAt),
        myLastReadSeq: raiseRead ? message.seq : conversation.myLastReadSeq,
      };
    });
    return withList(next, convId, list.mergeMessages([{ ...message, clientId }]));
  },

  OPTIMISTIC_FAILED(state, { convId, clientId }) {
    return withList(
      state,
      convId,
      messagesOf(state, convId).updateByClientId(clientId, (message) =>
        message.pending ? { ...message, pending: false, failed: true } : message,
      ),
    );
  },

  OPTIMISTIC_RETRY(state, { convId, clientId }) {
    return withList(
      state,
      convId,
      messagesOf(state, convId).updateByClientId(clientId, (message) =>
        message.pending === true && message.failed === false ? message : { ...message, pending: true, failed: false },
      ),
    );
  },

  OPTIMISTIC_STRIP_REPLY(state, { convId, clientId }) {
    return withList(
      state,
      convId,
      messagesOf(state, convId).updateByClientId(clientId, (message) => {
        if (message.replyTo === undefined) return message;
        const { replyTo: _dropped, ...rest } = message;
        return rest;
      }),
    );
  },
};
