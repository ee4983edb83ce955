// Small record builders for the store's tests and benchmark.

import type { Conversation, FriendRequest, Message, User } from '../api';
import type { ContactLists } from './actions';
import type { ChatState } from './state';

export function user(id: string, extra: Partial<User> = {}): User {
  return { id, name: `name-${id}`, avatarColor: '#112233', online: false, ...extra };
}

export function at(second: number): string {
  return new Date(Date.UTC(2024, 0, 1, 0, 0, second)).toISOString();
}

export function msg(id: string, seq: number, extra: Partial<Message> = {}): Message {
  return {
    id,
    seq,
    conversationId: 'c1',
    senderId: 'u2',
    type: 'text',
    text: `text-${id}`,
    recalled: false,
    createdAt: at(seq % 1_000_000),
    ...extra,
  };
}

export function conv(id: string, extra: Partial<Conversation> = {}): Conversation {
  return {
    id,
    type: 'p2p',
    name: id,
    unread: 0,
    myLastReadSeq: 0,
    peerLastReadSeq: 0,
    createdAt: at(0),
    pinned: false,
    muted: false,
    mentioned: false,
    ...extra,
  };
}

export function request(id: string, from: string, to: string): FriendRequest {
  return { id, from: user(from), to: user(to) };
}

export function lists(extra: Partial<ContactLists> = {}): ContactLists {
  return {
    friends: [],
    groups: [],
    assignments: {},
    convGroups: [],
    convAssignments: {},
    incoming: [],
    outgoing: [],
    conversations: [],
    ...extra,
  };
}

/** The state as plain values (tables as objects, lists as arrays), so that states compare by content. */
export function plainState(state: ChatState) {
  return {
    ...state,
    conversations: Object.fromEntries(state.conversations.entries()),
    messages: Object.fromEntries([...state.messages.entries()].map(([id, list]) => [id, list.toArray()])),
  };
}
