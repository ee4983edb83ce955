// Me and other users.

import { z } from 'zod';
import { apiRequest, type RequestOptions } from '../client';
import { apiPath, searchTextQuery } from '../path';
import { listOf } from '../read/members';
import { ignoredReply, reply } from '../read/reply';
import { turnCredentialsSchema } from '../records/calls';
import { userSchema } from '../records/users';

const userResponseSchema = z.object({ user: userSchema });

export type UserResponse = z.output<typeof userResponseSchema>;

const userReply = reply('user reply', userResponseSchema);
const usersReply = reply('users reply', z.object({ users: listOf('user', userSchema) }));
const turnCredentialsReply = reply('turn credentials reply', turnCredentialsSchema);

export async function apiGetMe(options?: RequestOptions) {
  return apiRequest('GET', '/api/me', userReply, undefined, options);
}

export async function apiSetSignature(signature: string, options?: RequestOptions) {
  return apiRequest('PATCH', '/api/me', userReply, { signature }, options);
}

export async function apiSetName(name: string, options?: RequestOptions) {
  return apiRequest('PATCH', '/api/me', userReply, { name }, options);
}

export async function apiNotifyAvatarUpdated(options?: RequestOptions) {
  return apiRequest('POST', '/api/me/avatar-updated', ignoredReply, undefined, options);
}

/** Hits carry `relation`. */
export async function apiSearchUsers(query: string, options?: RequestOptions) {
  return apiRequest('GET', `/api/users/search${searchTextQuery(query)}`, usersReply, undefined, options);
}

/** Carries `relation` and `displayUsername`; 404 means no such user. */
export async function apiGetUser(userId: string, options?: RequestOptions) {
  return apiRequest('GET', apiPath`/api/users/${userId}`, userReply, undefined, options);
}

/** The only reply that is the record itself. */
export async function apiGetTurnCredentials(options?: RequestOptions) {
  return apiRequest('GET', '/api/turn-credentials', turnCredentialsReply, undefined, options);
}
