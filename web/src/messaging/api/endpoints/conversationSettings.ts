// My own settings of a conversation.

import { apiRequest, type RequestOptions } from '../client';
import { apiPath } from '../path';
import { conversationReply } from './conversationReply';

export async function apiPinConversation(conversationId: string, options?: RequestOptions) {
  return apiRequest('PUT', apiPath`/api/conversations/${conversationId}/pin`, conversationReply, undefined, options);
}

export async function apiUnpinConversation(conversationId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/conversations/${conversationId}/pin`, conversationReply, undefined, options);
}

export async function apiMuteConversation(conversationId: string, options?: RequestOptions) {
  return apiRequest('PUT', apiPath`/api/conversations/${conversationId}/mute`, conversationReply, undefined, options);
}

export async function apiUnmuteConversation(conversationId: string, options?: RequestOptions) {
  return apiRequest('DELETE', apiPath`/api/conversations/${conversationId}/mute`, conversationReply, undefined, options);
}
