// Copy-on-write helpers: each answers the very same table when nothing changes.

import type { Conversation } from '../../api';
import type { ActionOf, ChatActionType } from '../actions';
import type { MessageList } from '../messageList';
import { placeConversation } from '../rules/ordering';
import { sameRecord } from '../rules/sameRecord';
import { upsertUsers } from '../rules/users';
import { messagesOf, type ChatState } from '../state';
import type { Table } from '../table';

export type Handlers<T extends ChatActionType> = {
  [K in T]: (state: ChatState, action: ActionOf<K>) => ChatState;
};

export function setEntry<T>(table: Table<T>, key: string, value: T): Table<T> {
  return key in table && table[key] === value ? table : { ...table, [key]: value };
}

export function removeEntry<T>(table: Table<T>, key: string): Table<T> {
  if (!(key in table)) return table;
  const next = { ...table };
  delete next[key];
  return next;
}

/** The state with the conversation's list replaced, or the same state when the list is the same. */
export function withList(state: ChatState, convId: string, list: MessageList): ChatState {
  return messagesOf(state, convId) === list ? state : { ...state, messages: state.messages.set(convId, list) };
}

/**
 * The conversation tables with one conversation put whole, its peer upserted and the order
 * recomputed; the same state when the record equals the held one.
 */
export function putConversation(state: ChatState, conversation: Conversation): ChatState {
  const held = state.conversations.get(conversation.id);
  const users = upsertUsers(state.users, [conversation.peer]);
  if (held && sameRecord(held, conversation)) return users === state.users ? state : { ...state, users };
  const conversations = state.conversations.set(conversation.id, conversation);
  const convArrival = held ? state.convArrival : [...state.convArrival, conversation.id];
  return {
    ...state,
    users,
    conversations,
    convArrival,
    convOrder: placeConversation(state.convOrder, conversations, convArrival, conversation.id),
  };
}

/** The conversation replaced by `change` when it is held; the order is recomputed. */
export function changeConversation(
  state: ChatState,
  convId: string,
  change: (conversation: Conversation) => Conversation,
): ChatState {
  const conversations = state.conversations.update(convId, change);
  if (conversations === state.conversations) return state;
  return { ...state, conversations, convOrder: placeConversation(state.convOrder, conversations, state.convArrival, convId) };
}
