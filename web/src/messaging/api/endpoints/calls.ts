// One-to-one calls.

import { apiRequest, type RequestOptions } from '../client';
import { apiPath } from '../path';
import type { CallKind, CallSignal, StartedCall } from '../records';

/** Without a kind the call is an audio call. */
export async function apiStartCall(conversationId: string, kind?: CallKind | null, options?: RequestOptions) {
  return apiRequest<{ call: StartedCall }>(
    'POST',
    '/api/calls',
    { conversationId, kind: kind === 'video' ? 'video' : 'audio' },
    options,
  );
}

export async function apiAcceptCall(callId: string, options?: RequestOptions) {
  return apiRequest('POST', apiPath`/api/calls/${callId}/accept`, undefined, options);
}

export async function apiDeclineCall(callId: string, options?: RequestOptions) {
  return apiRequest('POST', apiPath`/api/calls/${callId}/decline`, undefined, options);
}

export async function apiHangupCall(callId: string, options?: RequestOptions) {
  return apiRequest('POST', apiPath`/api/calls/${callId}/hangup`, undefined, options);
}

export async function apiSendCallSignal(callId: string, data: CallSignal, options?: RequestOptions) {
  return apiRequest('POST', apiPath`/api/calls/${callId}/signal`, { data }, options);
}
