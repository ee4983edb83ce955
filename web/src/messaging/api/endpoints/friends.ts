// Friends and friend requests.

import { apiRequest, type RequestOptions } from '../client';
import { apiPath } from '../path';
import type { Conversation, FriendRequest, User } from '../records';
import { whenNonEmpty } from './body';

/** Entries carry `remark`. */
export async function apiGetFriends(options?: RequestOptions) {
  return apiRequest<{ friends: User[] }>('GET', '/api/friends', undefined, options);
}

/** An empty remark clears it. */
export async function apiSetFriendRemark(friendId: string, remark: string, options?: RequestOptions) {
  return apiRequest('PUT', apiPath`/api/friends/${friendId}/remark`, { remark }, options);
}

/** 404: already removed. */
export async function apiRemoveFriend(friendId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/friends/${friendId}`, undefined, options);
}

export async function apiGetFriendRequests(options?: RequestOptions) {
  return apiRequest<{ incoming: FriendRequest[]; outgoing: FriendRequest[] }>(
    'GET',
    '/api/friends/requests',
    undefined,
    options,
  );
}

export interface FriendshipResponse {
  friend: User;
  conversation: Conversation;
}

/** We are friends at once when the other user had already asked me. */
export type SendFriendRequestResponse = ({ accepted: true } & FriendshipResponse) | { accepted?: false; request: FriendRequest };

export async function apiSendFriendRequest(toUserId: string, message?: string | null, options?: RequestOptions) {
  return apiRequest<SendFriendRequestResponse>(
    'POST',
    '/api/friends/requests',
    { toUserId, ...whenNonEmpty('message', message) },
    options,
  );
}

export async function apiAcceptFriendRequest(requestId: string, options?: RequestOptions) {
  return apiRequest<FriendshipResponse>('POST', apiPath`/api/friends/requests/${requestId}/accept`, undefined, options);
}

export async function apiDeclineFriendRequest(requestId: string, options?: RequestOptions) {
  return apiRequest('POST', apiPath`/api/friends/requests/${requestId}/decline`, undefined, options);
}
