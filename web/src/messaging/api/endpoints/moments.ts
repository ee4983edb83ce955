// Moments.

import { z } from 'zod';
import { apiRequest, type RequestOptions } from '../client';
import { apiPath, pagingQuery, type PagingQuery } from '../path';
import { flag, listOf } from '../read/members';
import { ignoredReply, reply } from '../read/reply';
import { momentCommentSchema, momentPostSchema } from '../records/moments';
import { whenNonEmpty } from './body';

export interface CreateMomentBody {
  text?: string | null;
  /** Upload ids of the pictures, in their order. */
  uploadIds?: string[] | null;
}

const momentsReply = reply('moments reply', z.object({ posts: listOf('momentPost', momentPostSchema), hasMore: flag }));
const momentReply = reply('moment reply', z.object({ post: momentPostSchema }));
const commentReply = reply('moment comment reply', z.object({ comment: momentCommentSchema }));

export async function apiGetMoments(paging?: PagingQuery, options?: RequestOptions) {
  return apiRequest('GET', `/api/moments${pagingQuery(paging)}`, momentsReply, undefined, options);
}

export async function apiCreateMoment(body: CreateMomentBody, options?: RequestOptions) {
  return apiRequest(
    'POST',
    '/api/moments',
    momentReply,
    { ...whenNonEmpty('text', body.text), ...whenNonEmpty('uploadIds', body.uploadIds) },
    options,
  );
}

export async function apiDeleteMoment(momentId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/moments/${momentId}`, ignoredReply, undefined, options);
}

export async function apiLikeMoment(momentId: string, options?: RequestOptions) {
  return apiRequest('PUT', apiPath`/api/moments/${momentId}/like`, ignoredReply, undefined, options);
}

export async function apiUnlikeMoment(momentId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/moments/${momentId}/like`, ignoredReply, undefined, options);
}

/** `replyToId` is the id of the comment answered, when replying. */
export async function apiAddMomentComment(
  momentId: string,
  text: string,
  replyToId?: string | null,
  options?: RequestOptions,
) {
  return apiRequest(
    'POST',
    apiPath`/api/moments/${momentId}/comments`,
    commentReply,
    { text, ...whenNonEmpty('replyToId', replyToId) },
    options,
  );
}

export async function apiDeleteMomentComment(momentId: string, commentId: string, options?: RequestOptions) {
  return apiRequest(
    'DELETE',
    apiPath`/api/moments/${momentId}/comments/${commentId}`,
    ignoredReply,
    undefined,
    options,
  );
}
