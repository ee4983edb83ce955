// Friends and friend requests.

import { z } from 'zod';
import { apiRequest, type RequestOptions } from '../client';
import { apiPath } from '../path';
import { ifGiven, listOf } from '../read/members';
import { ignoredReply, reply } from '../read/reply';
import { friendRequestSchema } from '../records/contacts';
import { conversationSchema } from '../records/conversations';
import { userSchema } from '../records/users';
import { whenNonEmpty } from './body';

const friendshipResponseSchema = z.object({ friend: userSchema, conversation: conversationSchema });

export type FriendshipResponse = z.output<typeof friendshipResponseSchema>;

const sendFriendRequestResponseSchema = z.union([
  friendshipResponseSchema.extend({ accepted: z.literal(true) }),
  z.object({ accepted: ifGiven(z.literal(false)), request: friendRequestSchema }),
]);

/** We are friends at once when the other user had already asked me. */
export type SendFriendRequestResponse = z.output<typeof sendFriendRequestResponseSchema>;

const friendsReply = reply('friends reply', z.object({ friends: listOf('user', userSchema) }));
const friendRequestsReply = reply(
  'friend requests reply',
  z.object({
    incoming: listOf('friendRequest', friendRequestSchema),
    outgoing: listOf('friendRequest', friendRequestSchema),
  }),
);
const sendFriendRequestReply = reply('friend request reply', sendFriendRequestResponseSchema);
const friendshipReply = reply('friendship reply', friendshipResponseSchema);

/** Entries carry `remark`. */
export async function apiGetFriends(options?: RequestOptions) {
  return apiRequest('GET', '/api/friends', friendsReply, undefined, options);
}

/** An empty remark clears it. */
export async function apiSetFriendRemark(friendId: string, remark: string, options?: RequestOptions) {
  return apiRequest('PUT', apiPath`/api/friends/${friendId}/remark`, ignoredReply, { remark }, options);
}

/** 404: already removed. */
export async function apiRemoveFriend(friendId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/friends/${friendId}`, ignoredReply, undefined, options);
}

export async function apiGetFriendRequests(options?: RequestOptions) {
  return apiRequest('GET', '/api/friends/requests', friendRequestsReply, undefined, options);
}

export async function apiSendFriendRequest(toUserId: string, message?: string | null, options?: RequestOptions) {
  return apiRequest(
    'POST',
    '/api/friends/requests',
    sendFriendRequestReply,
    { toUserId, ...whenNonEmpty('message', message) },
    options,
  );
}

export async function apiAcceptFriendRequest(requestId: string, options?: RequestOptions) {
  return apiRequest('POST', apiPath`/api/friends/requests/${requestId}/accept`, friendshipReply, undefined, options);
}

export async function apiDeclineFriendRequest(requestId: string, options?: RequestOptions) {
  return apiRequest('POST', apiPath`/api/friends/requests/${requestId}/decline`, ignoredReply, undefined, options);
}
