// Conversations, group members, join requests and the moments badge.

import type { JoinRequest } from '../../api';
import { orderConversations } from '../rules/ordering';
import { upsertUsers } from '../rules/users';
import type { ChatState, GroupNotice } from '../state';
import { putConversation, removeEntry, type Handlers } from './tables';

const NEUTRAL_AVATAR = 'var(--avatar-neutral)';

function noticeOf(state: ChatState, request: JoinRequest): GroupNotice | null {
  const group = state.conversations.get(request.conversationId);
  if (!group) return null;
  return {
    ...request,
    conversation: {
      id: group.id,
      name: group.name,
      avatarColor: group.avatarColor ?? NEUTRAL_AVATAR,
      avatarUrl: group.avatarUrl ?? null,
    },
  };
}

export const conversationHandlers: Handlers<
  | 'CONV_UPSERT'
  | 'CONV_REMOVED'
  | 'MEMBERS_LOADED'
  | 'JOIN_REQUEST_IN'
  | 'JOIN_REQUESTS_LOADED'
  | 'GLOBAL_JOIN_REQUESTS_LOADED'
  | 'JOIN_REQUEST_REMOVE'
  | 'JOIN_REQ_BADGE_CLEAR'
  | 'MOMENTS_BADGE_INC'
  | 'MOMENTS_BADGE_CLEAR'
> = {
  CONV_UPSERT(state, { conversation }) {
    return putConversation(state, conversation);
  },

  CONV_REMOVED(state, { convId }) {
    const held = state.conversations.has(convId);
    if (!held && !state.messages.has(convId)) return state;
    const conversations = state.conversations.remove(convId);
    const convArrival = held ? state.convArrival.filter((id) => id !== convId) : state.convArrival;
    const notices = state.groupNotices;
    return {
      ...state,
      conversations,
      convArrival,
      convOrder: orderConversations(conversations, convArrival),
      messages: state.messages.remove(convId),
      loaded: removeEntry(state.loaded, convId),
      hasMore: removeEntry(state.hasMore, convId),
      hasMoreAfter: removeEntry(state.hasMoreAfter, convId),
      members: removeEntry(state.members, convId),
      pins: removeEntry(state.pins, convId),
      typing: removeEntry(state.typing, convId),
      joinRequests: removeEntry(state.joinRequests, convId),
      joinReqBadge: removeEntry(state.joinReqBadge, convId),
      convGroupAssign: removeEntry(state.convGroupAssign, convId),
      groupNotices:
        notices && notices.some((notice) => notice.conversationId === convId)
          ? notices.filter((notice) => notice.conversationId !== convId)
          : notices,
      pendingJump: state.pendingJump?.convId === convId ? null : state.pendingJump,
      activeConversationId: state.activeConversationId === convId ? null : state.activeConversationId,
    };
  },

  MEMBERS_LOADED(state, { convId, members }) {
    return { ...state, users: upsertUsers(state.users, members), members: { ...state.members, [convId]: members } };
  },

  JOIN_REQUEST_IN(state, { request }) {
    const groupId = request.conversationId;
    const list = state.joinRequests[groupId];
    const notices = state.groupNotices;
    const inNotices = notices?.some((notice) => notice.id === request.id) === true;
    const repeat = inNotices || list?.some((held) => held.id === request.id) === true;
    const notice = notices && !inNotices ? noticeOf(state, request) : null;
    return {
      ...state,
      groupNotices: notice && notices ? [notice, ...notices] : notices,
      users: upsertUsers(state.users, [request.user]),
      joinRequests: list && !repeat ? { ...state.joinRequests, [groupId]: [request, ...list] } : state.joinRequests,
      joinReqBadge: repeat
        ? state.joinReqBadge
        : { ...state.joinReqBadge, [groupId]: (state.joinReqBadge[groupId] ?? 0) + 1 },
    };
  },

  JOIN_REQUESTS_LOADED(state, { convId, requests }) {
    return {
      ...state,
      users: upsertUsers(
        state.users,
        requests.map((request) => request.user),
      ),
      joinRequests: { ...state.joinRequests, [convId]: requests },
      joinReqBadge: removeEntry(state.joinReqBadge, convId),
    };
  },

  GLOBAL_JOIN_REQUESTS_LOADED(state, { requests }) {
    return {
      ...state,
      users: upsertUsers(
        state.users,
        requests.map((request) => request.user),
      ),
      // The all-groups list names each request's group.
      groupNotices: requests as GroupNotice[],
      joinReqBadge: {},
    };
  },

  JOIN_REQUEST_REMOVE(state, { convId, requestId }) {
    const list = state.joinRequests[convId];
    const notices = state.groupNotices;
    const inList = list?.some((request) => request.id === requestId) === true;
    const inNotices = notices?.some((notice) => notice.id === requestId) === true;
    if (!inList && !inNotices) return state;
    return {
      ...state,
      joinRequests:
        list && inList ? { ...state.joinRequests, [convId]: list.filter((r) => r.id !== requestId) } : state.joinRequests,
      groupNotices: notices && inNotices ? notices.filter((notice) => notice.id !== requestId) : notices,
    };
  },

  JOIN_REQ_BADGE_CLEAR(state, { convId }) {
    if (!state.joinReqBadge[convId]) return state;
    return { ...state, joinReqBadge: removeEntry(state.joinReqBadge, convId) };
  },

  MOMENTS_BADGE_INC(state) {
    return { ...state, momentsBadge: state.momentsBadge + 1 };
  },

  MOMENTS_BADGE_CLEAR(state) {
    return state.momentsBadge === 0 ? state : { ...state, momentsBadge: 0 };
  },
};
