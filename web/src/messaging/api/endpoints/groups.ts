// Group conversations and their management.

import { z } from 'zod';
import { apiRequest, type RequestOptions } from '../client';
import { apiPath, searchTextQuery } from '../path';
import { flag, listOf } from '../read/members';
import { ignoredReply, reply } from '../read/reply';
import { conversationSchema, groupSearchHitSchema, joinRequestSchema, memberSchema } from '../records/conversations';
import { whenNonEmpty } from './body';
import { conversationReply } from './conversationReply';

const membersResponseSchema = z.object({ members: listOf('member', memberSchema) });

export type MembersResponse = z.output<typeof membersResponseSchema>;

const membersReply = reply('members reply', membersResponseSchema);
const groupSearchReply = reply('group search reply', z.object({ groups: listOf('groupSearchHit', groupSearchHitSchema) }));
// Joined: the group's conversation; a filed request comes with none.
const joinByCodeResponseSchema = z.discriminatedUnion('joined', [
  z.object({ joined: z.literal(true), conversation: conversationSchema }),
  z.object({ joined: z.literal(false), conversation: z.unknown().optional().transform(() => null) }),
]);

export type JoinByCodeResponse = z.output<typeof joinByCodeResponseSchema>;

const joinByCodeReply = reply('join by code reply', joinByCodeResponseSchema);
const joinRequestsReply = reply('join requests reply', z.object({ requests: listOf('joinRequest', joinRequestSchema) }));

export async function apiCreateGroupConversation(memberIds: string[], name?: string | null, options?: RequestOptions) {
  return apiRequest(
    'POST',
    '/api/conversations/group',
    conversationReply,
    { memberIds, ...whenNonEmpty('name', name) },
    options,
  );
}

export async function apiGetMembers(conversationId: string, options?: RequestOptions) {
  return apiRequest('GET', apiPath`/api/conversations/${conversationId}/members`, membersReply, undefined, options);
}

/** The reply is the whole new member list. */
export async function apiInviteMembers(conversationId: string, userIds: string[], options?: RequestOptions) {
  return apiRequest('POST', apiPath`/api/conversations/${conversationId}/members`, membersReply, { userIds }, options);
}

/** My own id means leaving the group. */
export async function apiRemoveMember(conversationId: string, userId: string, options?: RequestOptions) {
  return apiRequest(
    'DELETE',
    apiPath`/api/conversations/${conversationId}/members/${userId}`,
    ignoredReply,
    undefined,
    options,
  );
}

export async function apiRenameGroupConversation(conversationId: string, name: string, options?: RequestOptions) {
  return apiRequest('PATCH', apiPath`/api/conversations/${conversationId}`, conversationReply, { name }, options);
}

export async function apiDissolveGroup(conversationId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/conversations/${conversationId}`, ignoredReply, undefined, options);
}

export async function apiSetGroupAdmin(conversationId: string, userId: string, options?: RequestOptions) {
  return apiRequest(
    'PUT',
    apiPath`/api/conversations/${conversationId}/admins/${userId}`,
    membersReply,
    undefined,
    options,
  );
}

export async function apiRemoveGroupAdmin(conversationId: string, userId: string, options?: RequestOptions) {
  return apiRequest(
    'DELETE',
    apiPath`/api/conversations/${conversationId}/admins/${userId}`,
    membersReply,
    undefined,
    options,
  );
}

export async function apiTransferOwner(conversationId: string, toUserId: string, options?: RequestOptions) {
  return apiRequest(
    'POST',
    apiPath`/api/conversations/${conversationId}/transfer-owner`,
    conversationReply,
    { toUserId },
    options,
  );
}

export async function apiSetGroupAnnouncement(conversationId: string, text: string, options?: RequestOptions) {
  return apiRequest(
    'PUT',
    apiPath`/api/conversations/${conversationId}/announcement`,
    conversationReply,
    { text },
    options,
  );
}

/** A null upload id goes back to the default avatar. */
export async function apiSetGroupAvatar(conversationId: string, uploadId: string | null, options?: RequestOptions) {
  return apiRequest(
    'PUT',
    apiPath`/api/conversations/${conversationId}/avatar`,
    conversationReply,
    { uploadId },
    options,
  );
}

export async function apiSetGroupSearchable(conversationId: string, on: boolean, options?: RequestOptions) {
  return apiRequest(
    'PUT',
    apiPath`/api/conversations/${conversationId}/searchable`,
    conversationReply,
    { on },
    options,
  );
}

export async function apiSetMuteAll(conversationId: string, on: boolean, options?: RequestOptions) {
  return apiRequest('PUT', apiPath`/api/conversations/${conversationId}/mute-all`, conversationReply, { on }, options);
}

export async function apiMuteMember(
  conversationId: string,
  userId: string,
  durationSec: number,
  options?: RequestOptions,
) {
  return apiRequest(
    'PUT',
    apiPath`/api/conversations/${conversationId}/members/${userId}/mute`,
    membersReply,
    { durationSec },
    options,
  );
}

export async function apiUnmuteMember(conversationId: string, userId: string, options?: RequestOptions) {
  return apiRequest(
    'DELETE',
    apiPath`/api/conversations/${conversationId}/members/${userId}/mute`,
    membersReply,
    undefined,
    options,
  );
}

export async function apiSearchGroups(query: string, options?: RequestOptions) {
  return apiRequest(
    'GET',
    `/api/conversations/search-groups${searchTextQuery(query)}`,
    groupSearchReply,
    undefined,
    options,
  );
}

/** `joined` false: a join request was filed and waits for the owner or an admin. */
export async function apiJoinGroupByCode(code: string, message?: string | null, options?: RequestOptions) {
  return apiRequest(
    'POST',
    '/api/conversations/join-by-code',
    joinByCodeReply,
    { code, ...whenNonEmpty('message', message) },
    options,
  );
}

/** Across all my groups; each request carries its `conversation`. */
export async function apiGetAllJoinRequests(options?: RequestOptions) {
  return apiRequest('GET', '/api/conversations/join-requests', joinRequestsReply, undefined, options);
}

export async function apiGetJoinRequests(conversationId: string, options?: RequestOptions) {
  return apiRequest(
    'GET',
    apiPath`/api/conversations/${conversationId}/join-requests`,
    joinRequestsReply,
    undefined,
    options,
  );
}

/** 404: already handled elsewhere. */
export async function apiApproveJoinRequest(conversationId: string, requestId: string, options?: RequestOptions) {
  return apiRequest(
    'POST',
    apiPath`/api/conversations/${conversationId}/join-requests/${requestId}/approve`,
    membersReply,
    undefined,
    options,
  );
}

/** 404: already handled elsewhere. */
export async function apiDeclineJoinRequest(conversationId: string, requestId: string, options?: RequestOptions) {
  return apiRequest(
    'POST',
    apiPath`/api/conversations/${conversationId}/join-requests/${requestId}/decline`,
    ignoredReply,
    undefined,
    options,
  );
}
