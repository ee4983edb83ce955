// My own settings of a conversation.

import { apiRequest, type RequestOptions } from '../client';
import { apiPath } from '../path';
import type { ConversationResponse } from './messages';

export async function apiPinConversation(conversationId: string, options?: RequestOptions) {
  return apiRequest<ConversationResponse>('PUT', apiPath`/api/conversations/${conversationId}/pin`, undefined, options);
}

export async function apiUnpinConversation(conversationId: string, options?: RequestOptions) {
  return apiRequest<ConversationResponse>('DELETE', apiPath`/api/conversations/${conversationId}/pin`, undefined, options);
}

export async function apiMuteConversation(conversationId: string, options?: RequestOptions) {
  return apiRequest<ConversationResponse>('PUT', apiPath`/api/conversations/${conversationId}/mute`, undefined, options);
}

export async function apiUnmuteConversation(conversationId: string, options?: RequestOptions) {
  return apiRequest<ConversationResponse>('DELETE', apiPath`/api/conversations/${conversationId}/mute`, undefined, options);
}
