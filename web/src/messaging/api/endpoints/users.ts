// Me and other users.

import { apiRequest, type RequestOptions } from '../client';
import { apiPath, searchTextQuery } from '../path';
import type { TurnCredentials, User } from '../records';

export interface UserResponse {
  user: User;
}

export async function apiGetMe(options?: RequestOptions) {
  return apiRequest<UserResponse>('GET', '/api/me', undefined, options);
}

export async function apiSetSignature(signature: string, options?: RequestOptions) {
  return apiRequest<UserResponse>('PATCH', '/api/me', { signature }, options);
}

export async function apiSetName(name: string, options?: RequestOptions) {
  return apiRequest<UserResponse>('PATCH', '/api/me', { name }, options);
}

export async function apiNotifyAvatarUpdated(options?: RequestOptions) {
  return apiRequest('POST', '/api/me/avatar-updated', undefined, options);
}

/** Hits carry `relation`. */
export async function apiSearchUsers(query: string, options?: RequestOptions) {
  return apiRequest<{ users: User[] }>('GET', `/api/users/search${searchTextQuery(query)}`, undefined, options);
}

/** Carries `relation` and `displayUsername`; 404 means no such user. */
export async function apiGetUser(userId: string, options?: RequestOptions) {
  return apiRequest<UserResponse>('GET', apiPath`/api/users/${userId}`, undefined, options);
}

/** The only reply that is the record itself. */
export async function apiGetTurnCredentials(options?: RequestOptions) {
  return apiRequest<TurnCredentials>('GET', '/api/turn-credentials', undefined, options);
}
