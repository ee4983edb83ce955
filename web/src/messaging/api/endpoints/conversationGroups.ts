// Conversation groups: tags on conversations.

import { apiRequest, type RequestOptions } from '../client';
import { apiPath } from '../path';
import type { ConversationGroup, ConversationGroupAssignments } from '../records';

/** Groups in display order. */
export async function apiGetConvGroups(options?: RequestOptions) {
  return apiRequest<{ groups: ConversationGroup[]; assignments: ConversationGroupAssignments }>(
    'GET',
    '/api/conversation-groups',
    undefined,
    options,
  );
}

export async function apiCreateConvGroup(name: string, options?: RequestOptions) {
  return apiRequest<{ group: ConversationGroup }>('POST', '/api/conversation-groups', { name }, options);
}

export async function apiRenameConvGroup(groupId: string, name: string, options?: RequestOptions) {
  return apiRequest<{ group: ConversationGroup }>(
    'PATCH',
    apiPath`/api/conversation-groups/${groupId}`,
    { name },
    options,
  );
}

/** `sortOrder` is 1-based. */
export async function apiSetConvGroupOrder(groupId: string, sortOrder: number, options?: RequestOptions) {
  return apiRequest('PATCH', apiPath`/api/conversation-groups/${groupId}`, { sortOrder }, options);
}

export async function apiDeleteConvGroup(groupId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/conversation-groups/${groupId}`, undefined, options);
}

export async function apiAssignConvToGroup(conversationId: string, groupId: string, options?: RequestOptions) {
  return apiRequest(
    'PUT',
    apiPath`/api/conversation-groups/${groupId}/members/${conversationId}`,
    undefined,
    options,
  );
}

export async function apiUnassignConvFromGroup(conversationId: string, groupId: string, options?: RequestOptions) {
  return apiRequest(
    'DELETE',
    apiPath`/api/conversation-groups/${groupId}/members/${conversationId}`,
    undefined,
    options,
  );
}
