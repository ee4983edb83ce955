// Moments.

import { apiRequest, type RequestOptions } from '../client';
import { apiPath, pagingQuery, type PagingQuery } from '../path';
import type { MomentComment, MomentPost } from '../records';
import { whenNonEmpty } from './body';

export interface CreateMomentBody {
  text?: string | null;
  /** Upload ids of the pictures, in their order. */
  uploadIds?: string[] | null;
}

export async function apiGetMoments(paging?: PagingQuery, options?: RequestOptions) {
  return apiRequest<{ posts: MomentPost[]; hasMore: boolean }>(
    'GET',
    `/api/moments${pagingQuery(paging)}`,
    undefined,
    options,
  );
}

export async function apiCreateMoment(body: CreateMomentBody, options?: RequestOptions) {
  return apiRequest<{ post: MomentPost }>(
    'POST',
    '/api/moments',
    { ...whenNonEmpty('text', body.text), ...whenNonEmpty('uploadIds', body.uploadIds) },
    options,
  );
}

export async function apiDeleteMoment(momentId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/moments/${momentId}`, undefined, options);
}

export async function apiLikeMoment(momentId: string, options?: RequestOptions) {
  return apiRequest('PUT', apiPath`/api/moments/${momentId}/like`, undefined, options);
}

export async function apiUnlikeMoment(momentId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/moments/${momentId}/like`, undefined, options);
}

/** `replyToId` is the id of the comment answered, when replying. */
export async function apiAddMomentComment(
  momentId: string,
  text: string,
  replyToId?: string | null,
  options?: RequestOptions,
) {
  return apiRequest<{ comment: MomentComment }>(
    'POST',
    apiPath`/api/moments/${momentId}/comments`,
    { text, ...whenNonEmpty('replyToId', replyToId) },
    options,
  );
}

export async function apiDeleteMomentComment(momentId: string, commentId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/moments/${momentId}/comments/${commentId}`, undefined, options);
}
