// One-to-one calls.

import { z } from 'zod';
import { apiRequest, type RequestOptions } from '../client';
import { apiPath } from '../path';
import { ignoredReply, reply } from '../read/reply';
import type { CallKind, CallSignal } from '../records';
import { startedCallSchema } from '../records/calls';

const startedCallReply = reply('started call reply', z.object({ call: startedCallSchema }));

/** Without a kind the call is an audio call. */
export async function apiStartCall(conversationId: string, kind?: CallKind | null, options?: RequestOptions) {
  return apiRequest(
    'POST',
    '/api/calls',
    startedCallReply,
    { conversationId, kind: kind === 'video' ? 'video' : 'audio' },
    options,
  );
}

export async function apiAcceptCall(callId: string, options?: RequestOptions) {
  return apiRequest('POST', apiPath`/api/calls/${callId}/accept`, ignoredReply, undefined, options);
}

export async function apiDeclineCall(callId: string, options?: RequestOptions) {
  return apiRequest('POST', apiPath`/api/calls/${callId}/decline`, ignoredReply, undefined, options);
}

/** `failed`: this side's media never connected; both sides hear that the call failed. */
export async function apiHangupCall(callId: string, reason?: 'failed' | null, options?: RequestOptions) {
  const body = reason === 'failed' ? { reason } : undefined;
  return apiRequest('POST', apiPath`/api/calls/${callId}/hangup`, ignoredReply, body, options);
}

export async function apiSendCallSignal(callId: string, data: CallSignal, options?: RequestOptions) {
  return apiRequest('POST', apiPath`/api/calls/${callId}/signal`, ignoredReply, { data }, options);
}
