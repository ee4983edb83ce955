// Discussion rooms.

import { apiRequest, type RequestOptions } from '../client';
import { pathSegment } from '../path';
import type {
  Discussion,
  DiscussionMessage,
  DiscussionSignal,
  DiscussionType,
  DiscussionVisibility,
  UserRef,
} from '../records';

/** Where the paths of one room begin. */
export function discussionPath(discussionId: string): string {
  return `/api/discussions/${pathSegment(discussionId)}`;
}

export interface CreateDiscussionBody {
  title: string;
  type: DiscussionType;
  visibility: DiscussionVisibility;
}

export interface DiscussionResponse {
  discussion: Discussion;
}

/** The rooms of the lobby. */
export async function apiGetDiscussions(options?: RequestOptions) {
  return apiRequest<{ discussions: Discussion[] }>('GET', '/api/discussions', undefined, options);
}

/** Ended rooms. */
export async function apiGetDiscussionHistory(options?: RequestOptions) {
  return apiRequest<{ discussions: Discussion[] }>('GET', '/api/discussions/history', undefined, options);
}

export async function apiCreateDiscussion(body: CreateDiscussionBody, options?: RequestOptions) {
  return apiRequest<DiscussionResponse>('POST', '/api/discussions', body, options);
}

export async function apiJoinDiscussion(discussionId: string, options?: RequestOptions) {
  return apiRequest<DiscussionResponse & { participants: UserRef[] }>(
    'POST',
    `${discussionPath(discussionId)}/join`,
    undefined,
    options,
  );
}

/** `code` holds digits only. */
export async function apiJoinDiscussionByCode(code: string, options?: RequestOptions) {
  return apiRequest<DiscussionResponse>('POST', '/api/discussions/join-by-code', { code }, options);
}

export async function apiLeaveDiscussion(discussionId: string, options?: RequestOptions) {
  return apiRequest('POST', `${discussionPath(discussionId)}/leave`, undefined, options);
}

export async function apiEndDiscussion(discussionId: string, options?: RequestOptions) {
  return apiRequest('POST', `${discussionPath(discussionId)}/end`, undefined, options);
}

export async function apiInviteToDiscussion(discussionId: string, userIds: string[], options?: RequestOptions) {
  return apiRequest('POST', `${discussionPath(discussionId)}/invite`, { userIds }, options);
}

/** `to` is the receiving user's id. */
export async function apiSendDiscussionSignal(
  discussionId: string,
  to: string,
  data: DiscussionSignal,
  options?: RequestOptions,
) {
  return apiRequest('POST', `${discussionPath(discussionId)}/signal`, { to, data }, options);
}

export async function apiSendDiscussionMessage(discussionId: string, text: string, options?: RequestOptions) {
  return apiRequest<{ message: DiscussionMessage }>(
    'POST',
    `${discussionPath(discussionId)}/messages`,
    { text },
    options,
  );
}

export async function apiGetDiscussionMessages(discussionId: string, options?: RequestOptions) {
  return apiRequest<{ messages: DiscussionMessage[] }>(
    'GET',
    `${discussionPath(discussionId)}/messages`,
    undefined,
    options,
  );
}
