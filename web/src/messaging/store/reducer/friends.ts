// Friend requests, friends, remarks and blocks.

import type { FriendRequest } from '../../api';
import { upsertUsers } from '../rules/users';
import type { ChatState } from '../state';
import { putConversation, removeEntry, type Handlers } from './tables';

function withRequestFirst(list: readonly FriendRequest[], request: FriendRequest): FriendRequest[] {
  return [request, ...list.filter((held) => held.id !== request.id)];
}

function withUsersOf(state: ChatState, request: FriendRequest): ChatState['users'] {
  return upsertUsers(state.users, [request.from, request.to]);
}

export const friendHandlers: Handlers<
  | 'REQUEST_IN'
  | 'REQUEST_OUT'
  | 'REQUEST_REMOVE'
  | 'FRIEND_ADDED'
  | 'FRIEND_REMOVED'
  | 'REMARK_SET'
  | 'BLOCKS_LOADED'
  | 'BLOCK_SET'
> = {
  REQUEST_IN(state, { request }) {
    return { ...state, users: withUsersOf(state, request), incoming: withRequestFirst(state.incoming, request) };
  },

  REQUEST_OUT(state, { request }) {
    return { ...state, users: withUsersOf(state, request), outgoing: withRequestFirst(state.outgoing, request) };
  },

  REQUEST_REMOVE(state, { requestId, box }) {
    const list = state[box];
    if (!list.some((request) => request.id === requestId)) return state;
    return { ...state, [box]: list.filter((request) => request.id !== requestId) };
  },

  FRIEND_ADDED(state, { friend, conversation }) {
    const next = putConversation({ ...state, users: upsertUsers(state.users, [friend]) }, conversation);
    const incoming = state.incoming.filter((request) => request.from.id !== friend.id);
    const outgoing = state.outgoing.filter((request) => request.to.id !== friend.id);
    return {
      ...next,
      friendIds: state.friendIds.includes(friend.id) ? state.friendIds : [...state.friendIds, friend.id],
      incoming: incoming.length === state.incoming.length ? state.incoming : incoming,
      outgoing: outgoing.length === state.outgoing.length ? state.outgoing : outgoing,
    };
  },

  FRIEND_REMOVED(state, { friendId }) {
    if (!state.friendIds.includes(friendId)) return state;
    return {
      ...state,
      friendIds: state.friendIds.filter((id) => id !== friendId),
      remarks: removeEntry(state.remarks, friendId),
      friendGroup: removeEntry(state.friendGroup, friendId),
    };
  },

  REMARK_SET(state, { friendId, remark }) {
    if ((state.remarks[friendId] ?? null) === remark) return state;
    const remarks =
      typeof remark === 'string' && remark !== ''
        ? { ...state.remarks, [friendId]: remark }
        : removeEntry(state.remarks, friendId);
    return remarks === state.remarks ? state : { ...state, remarks };
  },

  BLOCKS_LOADED(state, { users }) {
    return { ...state, users: upsertUsers(state.users, users), blocks: users.map((user) => user.id) };
  },

  BLOCK_SET(state, { userId, blocked }) {
    if (state.blocks.includes(userId) === blocked) return state;
    return { ...state, blocks: blocked ? [userId, ...state.blocks] : state.blocks.filter((id) => id !== userId) };
  },
};
