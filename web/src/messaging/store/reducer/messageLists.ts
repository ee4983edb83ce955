// Message lists, history windows, jumps, live message changes, pins and typing.

import type { Message } from '../../api';
import { isPendingOrFailed } from '../messageList';
import type { ActionOf } from '../actions';
import { messagesOf, type ChatState } from '../state';
import { alone, type ListHandler } from './listEdits';
import { putConversation, removeEntry, setEntry, withList, type Handlers } from './tables';

function setHasMoreAfter(state: ChatState, convId: string, open: boolean): ChatState['hasMoreAfter'] {
  return open ? setEntry(state.hasMoreAfter, convId, true) : removeEntry(state.hasMoreAfter, convId);
}

function pinsWith(pins: readonly Message[], message: Message): Message[] {
  return [message, ...pins.filter((pin) => pin.id !== message.id)];
}

type LiveListType = 'MESSAGE_NEW' | 'MESSAGE_UPDATED' | 'MESSAGE_REACTION' | 'MESSAGE_PINNED' | 'MESSAGE_UNPINNED';

/** The live changes of messages, with their list edits left open for the actions that follow. */
export const liveListHandlers: { [K in LiveListType]: ListHandler<ActionOf<K>> } = {
  MESSAGE_NEW(state, { message, conversation, clientId }, lists) {
    const next = putConversation(state, conversation);
    // A history window shows an older slice; the provider reloads the newest end instead.
    if (state.hasMoreAfter[message.conversationId] === true) return next;
    lists.of(state, message.conversationId).merge([clientId ? { ...message, clientId } : message]);
    return next;
  },

  MESSAGE_UPDATED(state, { convId, message }, lists) {
    lists.of(state, convId).updateById(message.id, () => message);
    return state;
  },

  MESSAGE_REACTION(state, { convId, messageId, reactions }, lists) {
    lists.of(state, convId).updateById(messageId, (held) => {
      if (reactions.length > 0) return { ...held, reactions };
      if (held.reactions === undefined) return held;
      const { reactions: _dropped, ...rest } = held;
      return rest;
    });
    return state;
  },

  MESSAGE_PINNED(state, { convId, message }, lists) {
    lists.of(state, convId).updateById(message.id, (held) =>
      held.pinned === message.pinned ? held : { ...held, pinned: message.pinned ?? null },
    );
    const pins = state.pins[convId];
    return pins ? { ...state, pins: { ...state.pins, [convId]: pinsWith(pins, message) } } : state;
  },

  MESSAGE_UNPINNED(state, { convId, messageId }, lists) {
    lists.of(state, convId).updateById(messageId, (held) => (held.pinned == null ? held : { ...held, pinned: null }));
    const pins = state.pins[convId];
    if (!pins?.some((pin) => pin.id === messageId)) return state;
    return { ...state, pins: { ...state.pins, [convId]: pins.filter((pin) => pin.id !== messageId) } };
  },
};

export const messageListHandlers: Handlers<
  | 'MESSAGES_LOADED'
  | 'MESSAGES_AROUND'
  | 'MESSAGES_NEWER'
  | 'PENDING_JUMP'
  | 'PENDING_JUMP_CLEAR'
  | 'JUMP_ABANDON'
  | 'MESSAGE_NEW'
  | 'MESSAGE_UPDATED'
  | 'MESSAGE_REACTION'
  | 'MESSAGE_PINNED'
  | 'MESSAGE_UNPINNED'
  | 'PINS_LOADED'
  | 'TYPING_SET'
  | 'TYPING_CLEAR'
> = {
  MESSAGES_LOADED(state, { convId, messages, hasMore, replace }) {
    const held = messagesOf(state, convId);
    const base = replace ? held.filter(isPendingOrFailed) : held;
    return {
      ...withList(state, convId, base.mergeMessages(messages)),
      loaded: setEntry(state.loaded, convId, true),
      hasMore: setEntry(state.hasMore, convId, hasMore),
      hasMoreAfter: replace ? removeEntry(state.hasMoreAfter, convId) : state.hasMoreAfter,
    };
  },

  MESSAGES_AROUND(state, { convId, messages, hasMoreBefore, hasMoreAfter, targetId, nonce }) {
    const base = messagesOf(state, convId).filter(isPendingOrFailed);
    return {
      ...withList(state, convId, base.mergeMessages(messages)),
      loaded: setEntry(state.loaded, convId, true),
      hasMore: setEntry(state.hasMore, convId, hasMoreBefore),
      hasMoreAfter: setHasMoreAfter(state, convId, hasMoreAfter),
      pendingJump: { convId, messageId: targetId, nonce },
    };
  },

  MESSAGES_NEWER(state, { convId, messages, hasMoreAfter }) {
    if (state.hasMoreAfter[convId] !== true) return state;
    const next = withList(state, convId, messagesOf(state, convId).mergeMessages(messages));
    return { ...next, hasMoreAfter: setHasMoreAfter(state, convId, hasMoreAfter) };
  },

  PENDING_JUMP(state, { convId, messageId, nonce }) {
    return { ...state, pendingJump: { convId, messageId, nonce } };
  },

  PENDING_JUMP_CLEAR(state) {
    return state.pendingJump === null ? state : { ...state, pendingJump: null };
  },

  JUMP_ABANDON(state, { convId }) {
    if (state.hasMoreAfter[convId] !== true) return state;
    return {
      ...withList(state, convId, messagesOf(state, convId).filter(isPendingOrFailed)),
      hasMoreAfter: removeEntry(state.hasMoreAfter, convId),
      loaded: removeEntry(state.loaded, convId),
      pendingJump: state.pendingJump?.convId === convId ? null : state.pendingJump,
    };
  },

  MESSAGE_NEW: alone(liveListHandlers.MESSAGE_NEW),
  MESSAGE_UPDATED: alone(liveListHandlers.MESSAGE_UPDATED),
  MESSAGE_REACTION: alone(liveListHandlers.MESSAGE_REACTION),
  MESSAGE_PINNED: alone(liveListHandlers.MESSAGE_PINNED),
  MESSAGE_UNPINNED: alone(liveListHandlers.MESSAGE_UNPINNED),

  PINS_LOADED(state, { convId, messages }) {
    return { ...state, pins: { ...state.pins, [convId]: messages } };
  },

  TYPING_SET(state, { convId, userId, at }) {
    return { ...state, typing: { ...state.typing, [convId]: { userId, at } } };
  },

  TYPING_CLEAR(state, { convId }) {
    const typing = removeEntry(state.typing, convId);
    return typing === state.typing ? state : { ...state, typing };
  },
};
