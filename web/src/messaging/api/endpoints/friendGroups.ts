// Friend groups: tags on friends.

import { apiRequest, type RequestOptions } from '../client';
import { apiPath } from '../path';
import type { FriendGroup, FriendGroupAssignments } from '../records';

/** Groups in display order. */
export async function apiGetFriendGroups(options?: RequestOptions) {
  return apiRequest<{ groups: FriendGroup[]; assignments: FriendGroupAssignments }>(
    'GET',
    '/api/friend-groups',
    undefined,
    options,
  );
}

export async function apiCreateFriendGroup(name: string, options?: RequestOptions) {
  return apiRequest<{ group: FriendGroup }>('POST', '/api/friend-groups', { name }, options);
}

export async function apiRenameFriendGroup(groupId: string, name: string, options?: RequestOptions) {
  return apiRequest<{ group: FriendGroup }>('PATCH', apiPath`/api/friend-groups/${groupId}`, { name }, options);
}

/** `sortOrder` is 1-based. */
export async function apiSetFriendGroupOrder(groupId: string, sortOrder: number, options?: RequestOptions) {
  return apiRequest('PATCH', apiPath`/api/friend-groups/${groupId}`, { sortOrder }, options);
}

export async function apiDeleteFriendGroup(groupId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/friend-groups/${groupId}`, undefined, options);
}

export async function apiAddFriendToGroup(friendId: string, groupId: string, options?: RequestOptions) {
  return apiRequest('PUT', apiPath`/api/friend-groups/${groupId}/members/${friendId}`, undefined, options);
}

export async function apiRemoveFriendFromGroup(friendId: string, groupId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/friend-groups/${groupId}/members/${friendId}`, undefined, options);
}
