// Conversation groups: tags on conversations.

import { z } from 'zod';
import { apiRequest, type RequestOptions } from '../client';
import { apiPath } from '../path';
import { listOf } from '../read/members';
import { ignoredReply, reply } from '../read/reply';
import { conversationGroupSchema, groupAssignmentsSchema } from '../records/contacts';

const convGroupsReply = reply(
  'conversation groups reply',
  z.object({ groups: listOf('conversationGroup', conversationGroupSchema), assignments: groupAssignmentsSchema }),
);
const convGroupReply = reply('conversation group reply', z.object({ group: conversationGroupSchema }));

/** Groups in display order. */
export async function apiGetConvGroups(options?: RequestOptions) {
  return apiRequest('GET', '/api/conversation-groups', convGroupsReply, undefined, options);
}

export async function apiCreateConvGroup(name: string, options?: RequestOptions) {
  return apiRequest('POST', '/api/conversation-groups', convGroupReply, { name }, options);
}

export async function apiRenameConvGroup(groupId: string, name: string, options?: RequestOptions) {
  return apiRequest('PATCH', apiPath`/api/conversation-groups/${groupId}`, convGroupReply, { name }, options);
}

/** `sortOrder` is 1-based. */
export async function apiSetConvGroupOrder(groupId: string, sortOrder: number, options?: RequestOptions) {
  return apiRequest('PATCH', apiPath`/api/conversation-groups/${groupId}`, ignoredReply, { sortOrder }, options);
}

export async function apiDeleteConvGroup(groupId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/conversation-groups/${groupId}`, ignoredReply, undefined, options);
}

export async function apiAssignConvToGroup(conversationId: string, groupId: string, options?: RequestOptions) {
  return apiRequest(
    'PUT',
    apiPath`/api/conversation-groups/${groupId}/members/${conversationId}`,
    ignoredReply,
    undefined,
    options,
  );
}

export async function apiUnassignConvFromGroup(conversationId: string, groupId: string, options?: RequestOptions) {
  return apiRequest(
    'DELETE',
    apiPath`/api/conversation-groups/${groupId}/members/${conversationId}`,
    ignoredReply,
    undefined,
    options,
  );
}
