// First load, refresh after a reopen, connection, selection and user records.

import type { ContactLists } from '../actions';
import { mergeListedRequests } from '../rules/friendRequests';
import { orderOfArrived } from '../rules/ordering';
import { sameRecord } from '../rules/sameRecord';
import { indexConvGroups, indexFriendGroups } from '../rules/groups';
import { cleanAssignments, remarksOf, upsertUsers } from '../rules/users';
import { isConfirmed } from '../messageList';
import { messagesOf, type ChatState } from '../state';
import type { Conversation, User } from '../../api';
import { KeyedTable } from '../keyedTable';
import type { Handlers } from './tables';

/** The listed conversations are the held ones, the very same records in the same arrival order. */
function sameConversations(state: ChatState, listed: ReadonlyMap<string, Conversation>): boolean {
  if (listed.size !== state.conversations.size || listed.size !== state.convArrival.length) return false;
  let rank = 0;
  for (const [id, conversation] of listed) {
    if (state.convArrival[rank++] !== id || state.conversations.get(id) !== conversation) return false;
  }
  return true;
}

function applyContactLists(state: ChatState, lists: ContactLists, me: User | null): ChatState {
  const friendGroups = indexFriendGroups(lists.groups);
  const convGroups = indexConvGroups(lists.convGroups);
  // A later duplicate wins, in the first one's place; a record listed as it is held stays the
  // held object, so nothing built from it is built again.
  const listed = new Map<string, Conversation>();
  for (const conversation of lists.conversations) {
    const held = state.conversations.get(conversation.id);
    listed.set(conversation.id, held && sameRecord(held, conversation) ? held : conversation);
  }
  const unchanged = sameConversations(state, listed);
  const requestUsers = [...lists.incoming, ...lists.outgoing].flatMap((request) => [request.from, request.to]);
  return {
    ...state,
    users: upsertUsers(state.users, [
      me,
      ...lists.friends,
      ...requestUsers,
      ...lists.conversations.map((conversation) => conversation.peer),
    ]),
    friendIds: lists.friends.map((friend) => friend.id),
    remarks: remarksOf(lists.friends),
    groupMeta: friendGroups.meta,
    groupOrder: friendGroups.order,
    friendGroup: cleanAssignments(lists.assignments),
    convGroupMeta: convGroups.meta,
    convGroupOrder: convGroups.order,
    convGroupAssign: cleanAssignments(lists.convAssignments),
    incoming: lists.incoming,
    outgoing: lists.outgoing,
    conversations: unchanged ? state.conversations : KeyedTable.from(listed),
    convArrival: unchanged ? state.convArrival : [...listed.keys()],
    convOrder: unchanged ? state.convOrder : orderOfArrived([...listed.values()]),
  };
}

/**
 * The server's time of the newest message held for a conversation, or null. A preview of my own
 * may be a send still pending or failed, stamped with this machine's clock, so for mine the list's
 * newest confirmed message stands in; a preview by anyone else came from the server.
 */
function heldServerTime(state: ChatState, held: Conversation): string | null {
  if (held.lastMessage && held.lastMessage.senderId !== state.meId) return held.lastMessage.at;
  return messagesOf(state, held.id).findLast(isConfirmed)?.createdAt ?? null;
}

/**
 * A refresh's lists were read before it lands; a message the server confirmed meanwhile (a live
 * one or my confirmed send) is newer than the listed record, so that conversation keeps its last
 * message, unread count and mention.
 */
function keepNewerLastMessages(state: ChatState, listed: readonly Conversation[]): Conversation[] {
  return listed.map((conversation) => {
    const held = state.conversations.get(conversation.id);
    const heldAt = held?.lastMessage ? heldServerTime(state, held) : null;
    if (!held || heldAt === null || (conversation.lastMessage && conversation.lastMessage.at >= heldAt)) return conversation;
    return { ...conversation, lastMessage: held.lastMessage, unread: held.unread, mentioned: held.mentioned };
  });
}

export const loadingHandlers: Handlers<'BOOTSTRAP' | 'REFRESH' | 'CONNECTION' | 'SELECT_CONV' | 'USERS_UPSERT' | 'PRESENCE'> = {
  BOOTSTRAP(state, { me, ...lists }) {
    return { ...applyContactLists(state, lists, me), ready: true, meId: me.id };
  },

  REFRESH(state, { requestsBefore, ...lists }) {
    const active = state.activeConversationId;
    const requests = requestsBefore && {
      incoming: mergeListedRequests(lists.incoming, requestsBefore.incoming, state.incoming),
      outgoing: mergeListedRequests(lists.outgoing, requestsBefore.outgoing, state.outgoing),
    };
    // Only the open conversation keeps its list shown; every other one reloads when opened.
    const keepLoaded = active !== null && state.loaded[active] === true;
    return {
      ...applyContactLists(state, { ...lists, ...requests, conversations: keepNewerLastMessages(state, lists.conversations) }, null),
      loaded: keepLoaded ? { [active]: true } : {},
      hasMoreAfter: {},
      members: {},
      pins: {},
      joinRequests: {},
      typing: {},
      pendingJump: null,
      groupNotices: null,
    };
  },

  CONNECTION(state, { status }) {
    return state.connection === status ? state : { ...state, connection: status };
  },

  SELECT_CONV(state, { id }) {
    return state.activeConversationId === id ? state : { ...state, activeConversationId: id };
  },

  USERS_UPSERT(state, { users }) {
    const next = upsertUsers(state.users, users);
    return next === state.users ? state : { ...state, users: next };
  },

  PRESENCE(state, { userId, online }) {
    const user = state.users[userId];
    const users = user && user.online !== online ? { ...state.users, [userId]: { ...user, online } } : state.users;
    let conversations = state.conversations;
    for (const conversation of state.conversations.values()) {
      const peer = conversation.peer;
      if (peer?.id !== userId || peer.online === online) continue;
      conversations = conversations.set(conversation.id, { ...conversation, peer: { ...peer, online } });
    }
    if (users === state.users && conversations === state.conversations) return state;
    return { ...state, users, conversations };
  },
};
