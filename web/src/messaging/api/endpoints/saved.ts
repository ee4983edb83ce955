// Blocks, favourites and stickers.

import { apiRequest, type RequestOptions } from '../client';
import { apiPath, pagingQuery, type PagingQuery } from '../path';
import type { Favorite, Sticker, User } from '../records';

/** The users I block. */
export async function apiGetBlocks(options?: RequestOptions) {
  return apiRequest<{ users: User[] }>('GET', '/api/blocks', undefined, options);
}

export async function apiBlockUser(userId: string, options?: RequestOptions) {
  return apiRequest('PUT', apiPath`/api/blocks/${userId}`, undefined, options);
}

export async function apiUnblockUser(userId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/blocks/${userId}`, undefined, options);
}

export async function apiGetFavorites(paging?: PagingQuery, options?: RequestOptions) {
  return apiRequest<{ favorites: Favorite[]; hasMore: boolean }>(
    'GET',
    `/api/favorites${pagingQuery(paging)}`,
    undefined,
    options,
  );
}

export async function apiAddFavorite(conversationId: string, messageId: string, options?: RequestOptions) {
  return apiRequest('POST', '/api/favorites', { conversationId, messageId }, options);
}

export async function apiDeleteFavorite(favoriteId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/favorites/${favoriteId}`, undefined, options);
}

export async function apiGetStickers(options?: RequestOptions) {
  return apiRequest<{ stickers: Sticker[] }>('GET', '/api/stickers', undefined, options);
}

export async function apiAddSticker(uploadId: string, options?: RequestOptions) {
  return apiRequest<{ sticker: Sticker }>('POST', '/api/stickers', { uploadId }, options);
}

/** 404: already gone. */
export async function apiDeleteSticker(stickerId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/stickers/${stickerId}`, undefined, options);
}
