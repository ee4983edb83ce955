// Friend groups: tags on friends.

import { z } from 'zod';
import { apiRequest, type RequestOptions } from '../client';
import { apiPath } from '../path';
import { listOf } from '../read/members';
import { ignoredReply, reply } from '../read/reply';
import { friendGroupSchema, groupAssignmentsSchema } from '../records/contacts';

const friendGroupsReply = reply(
  'friend groups reply',
  z.object({ groups: listOf('friendGroup', friendGroupSchema), assignments: groupAssignmentsSchema }),
);
const friendGroupReply = reply('friend group reply', z.object({ group: friendGroupSchema }));

/** Groups in display order. */
export async function apiGetFriendGroups(options?: RequestOptions) {
  return apiRequest('GET', '/api/friend-groups', friendGroupsReply, undefined, options);
}

export async function apiCreateFriendGroup(name: string, options?: RequestOptions) {
  return apiRequest('POST', '/api/friend-groups', friendGroupReply, { name }, options);
}

export async function apiRenameFriendGroup(groupId: string, name: string, options?: RequestOptions) {
  return apiRequest('PATCH', apiPath`/api/friend-groups/${groupId}`, friendGroupReply, { name }, options);
}

/** `sortOrder` is 1-based. */
export async function apiSetFriendGroupOrder(groupId: string, sortOrder: number, options?: RequestOptions) {
  return apiRequest('PATCH', apiPath`/api/friend-groups/${groupId}`, ignoredReply, { sortOrder }, options);
}

export async function apiDeleteFriendGroup(groupId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/friend-groups/${groupId}`, ignoredReply, undefined, options);
}

export async function apiAddFriendToGroup(friendId: string, groupId: string, options?: RequestOptions) {
  return apiRequest('PUT', apiPath`/api/friend-groups/${groupId}/members/${friendId}`, ignoredReply, undefined, options);
}

export async function apiRemoveFriendFromGroup(friendId: string, groupId: string, options?: RequestOptions) {
  return apiRequest(
    'DELETE',
    apiPath`/api/friend-groups/${groupId}/members/${friendId}`,
    ignoredReply,
    undefined,
    options,
  );
}
