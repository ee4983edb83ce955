// Blocks, favourites and stickers.

import { z } from 'zod';
import { apiRequest, type RequestOptions } from '../client';
import { apiPath, pagingQuery, type PagingQuery } from '../path';
import { flag, listOf } from '../read/members';
import { ignoredReply, reply } from '../read/reply';
import { favoriteSchema, stickerSchema } from '../records/saved';
import { userSchema } from '../records/users';

const blocksReply = reply('blocks reply', z.object({ users: listOf('user', userSchema) }));
const favoritesReply = reply(
  'favorites reply',
  z.object({ favorites: listOf('favorite', favoriteSchema), hasMore: flag }),
);
const stickersReply = reply('stickers reply', z.object({ stickers: listOf('sticker', stickerSchema) }));
const stickerReply = reply('sticker reply', z.object({ sticker: stickerSchema }));

/** The users I block. */
export async function apiGetBlocks(options?: RequestOptions) {
  return apiRequest('GET', '/api/blocks', blocksReply, undefined, options);
}

export async function apiBlockUser(userId: string, options?: RequestOptions) {
  return apiRequest('PUT', apiPath`/api/blocks/${userId}`, ignoredReply, undefined, options);
}

export async function apiUnblockUser(userId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/blocks/${userId}`, ignoredReply, undefined, options);
}

export async function apiGetFavorites(paging?: PagingQuery, options?: RequestOptions) {
  return apiRequest('GET', `/api/favorites${pagingQuery(paging)}`, favoritesReply, undefined, options);
}

export async function apiAddFavorite(conversationId: string, messageId: string, options?: RequestOptions) {
  return apiRequest('POST', '/api/favorites', ignoredReply, { conversationId, messageId }, options);
}

export async function apiDeleteFavorite(favoriteId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/favorites/${favoriteId}`, ignoredReply, undefined, options);
}

export async function apiGetStickers(options?: RequestOptions) {
  return apiRequest('GET', '/api/stickers', stickersReply, undefined, options);
}

export async function apiAddSticker(uploadId: string, options?: RequestOptions) {
  return apiRequest('POST', '/api/stickers', stickerReply, { uploadId }, options);
}

/** 404: already gone. */
export async function apiDeleteSticker(stickerId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/stickers/${stickerId}`, ignoredReply, undefined, options);
}
