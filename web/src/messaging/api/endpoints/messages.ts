// Conversations, messages and reading.

import { z } from 'zod';
import { apiRequest, type RequestOptions } from '../client';
import {
  apiPath,
  buildSearchQuery,
  messagePageQuery,
  type MessagePageQuery,
  type SearchPaging,
} from '../path';
import { flag, listOf } from '../read/members';
import { ignoredReply, reply } from '../read/reply';
import { conversationSchema } from '../records/conversations';
import { messagePageSchema, messageSchema } from '../records/messages';
import { conversationReply } from './conversationReply';
import type { ForwardMessageBody, MergeForwardMessagesBody, SendMessageBody } from './sendBodies';

export type { ConversationResponse } from './conversationReply';

const messageResponseSchema = z.object({ message: messageSchema });

export type MessageResponse = z.output<typeof messageResponseSchema>;

const conversationsReply = reply(
  'conversations reply',
  z.object({ conversations: listOf('conversation', conversationSchema) }),
);
const messagePageReply = reply('message page reply', messagePageSchema);
const messageReply = reply('message reply', messageResponseSchema);
const messageListReply = reply('messages reply', z.object({ messages: listOf('message', messageSchema) }));
const searchPageReply = reply(
  'message search reply',
  z.object({ messages: listOf('message', messageSchema), hasMore: flag }),
);

export async function apiGetConversations(options?: RequestOptions) {
  return apiRequest('GET', '/api/conversations', conversationsReply, undefined, options);
}

/** The one-to-one conversation with the user, created when absent. */
export async function apiOpenConversationWith(userId: string, options?: RequestOptions) {
  return apiRequest('POST', apiPath`/api/conversations/with/${userId}`, conversationReply, undefined, options);
}

/** Without a position the server answers the newest page. */
export async function apiGetMessages(conversationId: string, query?: MessagePageQuery, options?: RequestOptions) {
  return apiRequest(
    'GET',
    apiPath`/api/conversations/${conversationId}/messages` + messagePageQuery(query),
    messagePageReply,
    undefined,
    options,
  );
}

export async function apiSendMessage(conversationId: string, body: SendMessageBody, options?: RequestOptions) {
  return apiRequest('POST', apiPath`/api/conversations/${conversationId}/messages`, messageReply, body, options);
}

/** `conversationId` is the target. */
export async function apiForwardMessage(conversationId: string, body: ForwardMessageBody, options?: RequestOptions) {
  return apiRequest(
    'POST',
    apiPath`/api/conversations/${conversationId}/messages/forward`,
    ignoredReply,
    body,
    options,
  );
}

/** `conversationId` is the target. */
export async function apiMergeForwardMessages(
  conversationId: string,
  body: MergeForwardMessagesBody,
  options?: RequestOptions,
) {
  return apiRequest(
    'POST',
    apiPath`/api/conversations/${conversationId}/messages/merge-forward`,
    ignoredReply,
    body,
    options,
  );
}

export async function apiMarkRead(conversationId: string, seq: number, options?: RequestOptions) {
  return apiRequest('POST', apiPath`/api/conversations/${conversationId}/read`, ignoredReply, { seq }, options);
}

export async function apiSendTyping(conversationId: string, options?: RequestOptions) {
  return apiRequest('POST', apiPath`/api/conversations/${conversationId}/typing`, ignoredReply, undefined, options);
}

/** Hits across my conversations. */
export async function apiSearchMessages(q: string, paging?: SearchPaging, options?: RequestOptions) {
  return apiRequest('GET', `/api/messages/search${buildSearchQuery(q, paging)}`, messageListReply, undefined, options);
}

export async function apiSearchConversationMessages(
  conversationId: string,
  q: string,
  paging?: SearchPaging,
  options?: RequestOptions,
) {
  return apiRequest(
    'GET',
    apiPath`/api/conversations/${conversationId}/messages/search` + buildSearchQuery(q, paging),
    searchPageReply,
    undefined,
    options,
  );
}

/** The reply's message carries its `pinned`. */
export async function apiPinMessage(conversationId: string, messageId: string, options?: RequestOptions) {
  return apiRequest(
    'POST',
    apiPath`/api/conversations/${conversationId}/messages/${messageId}/pin`,
    messageReply,
    undefined,
    options,
  );
}

export async function apiUnpinMessage(conversationId: string, messageId: string, options?: RequestOptions) {
  return apiRequest(
    'DELETE',
    apiPath`/api/conversations/${conversationId}/messages/${messageId}/pin`,
    ignoredReply,
    undefined,
    options,
  );
}

export async function apiGetPins(conversationId: string, options?: RequestOptions) {
  return apiRequest('GET', apiPath`/api/conversations/${conversationId}/pins`, messageListReply, undefined, options);
}

/** The emoji travels as one percent-encoded segment, whatever its code points. */
export async function apiAddReaction(conversationId: string, messageId: string, emoji: string, options?: RequestOptions) {
  return apiRequest(
    'PUT',
    apiPath`/api/conversations/${conversationId}/messages/${messageId}/reactions/${emoji}`,
    ignoredReply,
    undefined,
    options,
  );
}

export async function apiRemoveReaction(
  conversationId: string,
  messageId: string,
  emoji: string,
  options?: RequestOptions,
) {
  return apiRequest(
    'DELETE',
    apiPath`/api/conversations/${conversationId}/messages/${messageId}/reactions/${emoji}`,
    ignoredReply,
    undefined,
    options,
  );
}

/** The reply is the recalled message. */
export async function apiRecallMessage(conversationId: string, messageId: string, options?: RequestOptions) {
  return apiRequest(
    'POST',
    apiPath`/api/conversations/${conversationId}/messages/${messageId}/recall`,
    messageReply,
    undefined,
    options,
  );
}
