// Conversations, messages and reading.

import { apiRequest, type RequestOptions } from '../client';
import {
  apiPath,
  buildSearchQuery,
  messagePageQuery,
  type MessagePageQuery,
  type SearchPaging,
} from '../path';
import type { Conversation, Message, MessagePage } from '../records';
import type { ForwardMessageBody, MergeForwardMessagesBody, SendMessageBody } from './sendBodies';

export interface ConversationResponse {
  conversation: Conversation;
}

export interface MessageResponse {
  message: Message;
}

export async function apiGetConversations(options?: RequestOptions) {
  return apiRequest<{ conversations: Conversation[] }>('GET', '/api/conversations', undefined, options);
}

/** The one-to-one conversation with the user, created when absent. */
export async function apiOpenConversationWith(userId: string, options?: RequestOptions) {
  return apiRequest<ConversationResponse>('POST', apiPath`/api/conversations/with/${userId}`, undefined, options);
}

/** Without a position the server answers the newest page. */
export async function apiGetMessages(conversationId: string, query?: MessagePageQuery, options?: RequestOptions) {
  return apiRequest<MessagePage>(
    'GET',
    apiPath`/api/conversations/${conversationId}/messages` + messagePageQuery(query),
    undefined,
    options,
  );
}

export async function apiSendMessage(conversationId: string, body: SendMessageBody, options?: RequestOptions) {
  return apiRequest<MessageResponse>('POST', apiPath`/api/conversations/${conversationId}/messages`, body, options);
}

/** `conversationId` is the target. */
export async function apiForwardMessage(conversationId: string, body: ForwardMessageBody, options?: RequestOptions) {
  return apiRequest('POST', apiPath`/api/conversations/${conversationId}/messages/forward`, body, options);
}

/** `conversationId` is the target. */
export async function apiMergeForwardMessages(
  conversationId: string,
  body: MergeForwardMessagesBody,
  options?: RequestOptions,
) {
  return apiRequest('POST', apiPath`/api/conversations/${conversationId}/messages/merge-forward`, body, options);
}

export async function apiMarkRead(conversationId: string, seq: number, options?: RequestOptions) {
  return apiRequest('POST', apiPath`/api/conversations/${conversationId}/read`, { seq }, options);
}

export async function apiSendTyping(conversationId: string, options?: RequestOptions) {
  return apiRequest('POST', apiPath`/api/conversations/${conversationId}/typing`, undefined, options);
}

/** Hits across my conversations. */
export async function apiSearchMessages(q: string, paging?: SearchPaging, options?: RequestOptions) {
  return apiRequest<{ messages: Message[] }>(
    'GET',
    `/api/messages/search${buildSearchQuery(q, paging)}`,
    undefined,
    options,
  );
}

export async function apiSearchConversationMessages(
  conversationId: string,
  q: string,
  paging?: SearchPaging,
  options?: RequestOptions,
) {
  return apiRequest<{ messages: Message[]; hasMore: boolean }>(
    'GET',
    apiPath`/api/conversations/${conversationId}/messages/search` + buildSearchQuery(q, paging),
    undefined,
    options,
  );
}

/** The reply's message carries its `pinned`. */
export async function apiPinMessage(conversationId: string, messageId: string, options?: RequestOptions) {
  return apiRequest<MessageResponse>(
    'POST',
    apiPath`/api/conversations/${conversationId}/messages/${messageId}/pin`,
    undefined,
    options,
  );
}

export async function apiUnpinMessage(conversationId: string, messageId: string, options?: RequestOptions) {
  return apiRequest(
    'DELETE',
    apiPath`/api/conversations/${conversationId}/messages/${messageId}/pin`,
    undefined,
    options,
  );
}

export async function apiGetPins(conversationId: string, options?: RequestOptions) {
  return apiRequest<{ messages: Message[] }>('GET', apiPath`/api/conversations/${conversationId}/pins`, undefined, options);
}

/** The emoji travels as one percent-encoded segment, whatever its code points. */
export async function apiAddReaction(conversationId: string, messageId: string, emoji: string, options?: RequestOptions) {
  return apiRequest(
    'PUT',
    apiPath`/api/conversations/${conversationId}/messages/${messageId}/reactions/${emoji}`,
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
    undefined,
    options,
  );
}

/** The reply is the recalled message. */
export async function apiRecallMessage(conversationId: string, messageId: string, options?: RequestOptions) {
  return apiRequest<MessageResponse>(
    'POST',
    apiPath`/api/conversations/${conversationId}/messages/${messageId}/recall`,
    undefined,
    options,
  );
}
