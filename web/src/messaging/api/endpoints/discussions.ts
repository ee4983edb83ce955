// Discussion rooms.

import { z } from 'zod';
import { apiRequest, type RequestOptions } from '../client';
import { pathSegment } from '../path';
import { listOf } from '../read/members';
import { ignoredReply, reply } from '../read/reply';
import type { DiscussionSignal, DiscussionType, DiscussionVisibility } from '../records';
import { discussionMessageSchema, discussionSchema } from '../records/calls';
import { userRefSchema } from '../records/users';

/** Where the paths of one room begin. */
export function discussionPath(discussionId: string): string {
  return `/api/discussions/${pathSegment(discussionId)}`;
}

export interface CreateDiscussionBody {
  title: string;
  type: DiscussionType;
  visibility: DiscussionVisibility;
}

const discussionResponseSchema = z.object({ discussion: discussionSchema });

export type DiscussionResponse = z.output<typeof discussionResponseSchema>;

const discussionsReply = reply('discussions reply', z.object({ discussions: listOf('discussion', discussionSchema) }));
const discussionReply = reply('discussion reply', discussionResponseSchema);
const joinedDiscussionReply = reply(
  'joined discussion reply',
  discussionResponseSchema.extend({ participants: listOf('userRef', userRefSchema) }),
);
const discussionMessageReply = reply('discussion message reply', z.object({ message: discussionMessageSchema }));
const discussionMessagesReply = reply(
  'discussion messages reply',
  z.object({ messages: listOf('discussionMessage', discussionMessageSchema) }),
);

/** The rooms of the lobby. */
export async function apiGetDiscussions(options?: RequestOptions) {
  return apiRequest('GET', '/api/discussions', discussionsReply, undefined, options);
}

/** Ended rooms. */
export async function apiGetDiscussionHistory(options?: RequestOptions) {
  return apiRequest('GET', '/api/discussions/history', discussionsReply, undefined, options);
}

export async function apiCreateDiscussion(body: CreateDiscussionBody, options?: RequestOptions) {
  return apiRequest('POST', '/api/discussions', discussionReply, body, options);
}

export async function apiJoinDiscussion(discussionId: string, options?: RequestOptions) {
  return apiRequest('POST', `${discussionPath(discussionId)}/join`, joinedDiscussionReply, undefined, options);
}

/** `code` holds digits only. */
export async function apiJoinDiscussionByCode(code: string, options?: RequestOptions) {
  return apiRequest('POST', '/api/discussions/join-by-code', discussionReply, { code }, options);
}

export async function apiLeaveDiscussion(discussionId: string, options?: RequestOptions) {
  return apiRequest('POST', `${discussionPath(discussionId)}/leave`, ignoredReply, undefined, options);
}

export async function apiEndDiscussion(discussionId: string, options?: RequestOptions) {
  return apiRequest('POST', `${discussionPath(discussionId)}/end`, ignoredReply, undefined, options);
}

export async function apiInviteToDiscussion(discussionId: string, userIds: string[], options?: RequestOptions) {
  return apiRequest('POST', `${discussionPath(discussionId)}/invite`, ignoredReply, { userIds }, options);
}

/** `to` is the receiving user's id. */
export async function apiSendDiscussionSignal(
  discussionId: string,
  to: string,
  data: DiscussionSignal,
  options?: RequestOptions,
) {
  return apiRequest('POST', `${discussionPath(discussionId)}/signal`, ignoredReply, { to, data }, options);
}

export async function apiSendDiscussionMessage(discussionId: string, text: string, options?: RequestOptions) {
  return apiRequest('POST', `${discussionPath(discussionId)}/messages`, discussionMessageReply, { text }, options);
}

export async function apiGetDiscussionMessages(discussionId: string, options?: RequestOptions) {
  return apiRequest('GET', `${discussionPath(discussionId)}/messages`, discussionMessagesReply, undefined, options);
}
