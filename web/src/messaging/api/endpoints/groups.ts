// Group conversations and their management.

import { apiRequest, type RequestOptions } from '../client';
import { apiPath, searchTextQuery } from '../path';
import type { Conversation, GroupSearchHit, JoinRequest, Member } from '../records';
import { whenNonEmpty } from './body';
import type { ConversationResponse } from './messages';

export interface MembersResponse {
  members: Member[];
}

export async function apiCreateGroupConversation(memberIds: string[], name?: string | null, options?: RequestOptions) {
  return apiRequest<ConversationResponse>(
    'POST',
    '/api/conversations/group',
    { memberIds, ...whenNonEmpty('name', name) },
    options,
  );
}

export async function apiGetMembers(conversationId: string, options?: RequestOptions) {
  return apiRequest<MembersResponse>('GET', apiPath`/api/conversations/${conversationId}/members`, undefined, options);
}

/** The reply is the whole new member list. */
export async function apiInviteMembers(conversationId: string, userIds: string[], options?: RequestOptions) {
  return apiRequest<MembersResponse>('POST', apiPath`/api/conversations/${conversationId}/members`, { userIds }, options);
}

/** My own id means leaving the group. */
export async function apiRemoveMember(conversationId: string, userId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/conversations/${conversationId}/members/${userId}`, undefined, options);
}

export async function apiRenameGroupConversation(conversationId: string, name: string, options?: RequestOptions) {
  return apiRequest<ConversationResponse>('PATCH', apiPath`/api/conversations/${conversationId}`, { name }, options);
}

export async function apiDissolveGroup(conversationId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/conversations/${conversationId}`, undefined, options);
}

export async function apiSetGroupAdmin(conversationId: string, userId: string, options?: RequestOptions) {
  return apiRequest<MembersResponse>(
    'PUT',
    apiPath`/api/conversations/${conversationId}/admins/${userId}`,
    undefined,
    options,
  );
}

export async function apiRemoveGroupAdmin(conversationId: string, userId: string, options?: RequestOptions) {
  return apiRequest<MembersResponse>(
    'DELETE',
    apiPath`/api/conversations/${conversationId}/admins/${userId}`,
    undefined,
    options,
  );
}

export async function apiTransferOwner(conversationId: string, toUserId: string, options?: RequestOptions) {
  return apiRequest<ConversationResponse>(
    'POST',
    apiPath`/api/conversations/${conversationId}/transfer-owner`,
    { toUserId },
    options,
  );
}

export async function apiSetGroupAnnouncement(conversationId: string, text: string, options?: RequestOptions) {
  return apiRequest<ConversationResponse>(
    'PUT',
    apiPath`/api/conversations/${conversationId}/announcement`,
    { text },
    options,
  );
}

/** A null upload id goes back to the default avatar. */
export async function apiSetGroupAvatar(conversationId: string, uploadId: string | null, options?: RequestOptions) {
  return apiRequest<ConversationResponse>(
    'PUT',
    apiPath`/api/conversations/${conversationId}/avatar`,
    { uploadId },
    options,
  );
}

export async function apiSetGroupSearchable(conversationId: string, on: boolean, options?: RequestOptions) {
  return apiRequest<ConversationResponse>('PUT', apiPath`/api/conversations/${conversationId}/searchable`, { on }, options);
}

export async function apiSetMuteAll(conversationId: string, on: boolean, options?: RequestOptions) {
  return apiRequest<ConversationResponse>('PUT', apiPath`/api/conversations/${conversationId}/mute-all`, { on }, options);
}

export async function apiMuteMember(
  conversationId: string,
  userId: string,
  durationSec: number,
  options?: RequestOptions,
) {
  return apiRequest<MembersResponse>(
    'PUT',
    apiPath`/api/conversations/${conversationId}/members/${userId}/mute`,
    { durationSec },
    options,
  );
}

export async function apiUnmuteMember(conversationId: string, userId: string, options?: RequestOptions) {
  return apiRequest<MembersResponse>(
    'DELETE',
    apiPath`/api/conversations/${conversationId}/members/${userId}/mute`,
    undefined,
    options,
  );
}

export async function apiSearchGroups(query: string, options?: RequestOptions) {
  return apiRequest<{ groups: GroupSearchHit[] }>(
    'GET',
    `/api/conversations/search-groups${searchTextQuery(query)}`,
    undefined,
    options,
  );
}

/** `joined` false: a join request was filed and waits for the owner or an admin. */
export async function apiJoinGroupByCode(code: string, message?: string | null, options?: RequestOptions) {
  return apiRequest<{ joined: boolean; conversation: Conversation }>(
    'POST',
    '/api/conversations/join-by-code',
    { code, ...whenNonEmpty('message', message) },
    options,
  );
}

/** Across all my groups; each request carries its `conversation`. */
export async function apiGetAllJoinRequests(options?: RequestOptions) {
  return apiRequest<{ requests: JoinRequest[] }>('GET', '/api/conversations/join-requests', undefined, options);
}

export async function apiGetJoinRequests(conversationId: string, options?: RequestOptions) {
  return apiRequest<{ requests: JoinRequest[] }>(
    'GET',
    apiPath`/api/conversations/${conversationId}/join-requests`,
    undefined,
    options,
  );
}

/** 404: already handled elsewhere. */
export async function apiApproveJoinRequest(conversationId: string, requestId: string, options?: RequestOptions) {
  return apiRequest<MembersResponse>(
    'POST',
    apiPath`/api/conversations/${conversationId}/join-requests/${requestId}/approve`,
    undefined,
    options,
  );
}

/** 404: already handled elsewhere. */
export async function apiDeclineJoinRequest(conversationId: string, requestId: string, options?: RequestOptions) {
  return apiRequest(
    'POST',
    apiPath`/api/conversations/${conversationId}/join-requests/${requestId}/decline`,
    undefined,
    options,
  );
}
