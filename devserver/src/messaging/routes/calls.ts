// One-to-one calls: ringing, accepting, declining, hanging up, relaying the peers' signals in
// the order they arrive, and the call record left in the conversation when a call ends.
import { jsonReply } from '../../http.js';
import { memberConversation, signedIn, type Messaging, type SectionRoutes } from '../context.js';
import { badRequest, bodyOf, conflict, forbidden, notFound, ok, param, requiredText } from '../input.js';
import type { CallRecord, StoredCall } from '../records.js';
import { userRef } from '../views.js';

export type CallEndReason = 'hangup' | 'declined' | 'canceled' | 'timeout' | 'failed';

/** How an ended call's media went: `neverConnected` when a side gave up waiting for them. */
export type CallMedia = 'flowed' | 'neverConnected';

function outcome(call: StoredCall, reason: CallEndReason, media: CallMedia, now: number): CallRecord {
  const answered = call.acceptedAt !== undefined;
  // A call whose media never came up was not talked in, however long it rang on.
  if (answered && media === 'neverConnected') return { kind: call.kind, status: 'failed', durationSec: 0 };
  if (answered) return { kind: call.kind, status: 'completed', durationSec: Math.round((now - (call.acceptedAt ?? now)) / 1000) };
  const status = reason === 'timeout' ? 'missed' : reason === 'declined' ? 'declined' : 'canceled';
  return { kind: call.kind, status, durationSec: 0 };
}

/** Ends a call that is still on: both sides hear why, and the conversation gets its record. */
export function endCall(messaging: Messaging, call: StoredCall, reason: CallEndReason, media: CallMedia = 'flowed'): void {
  const { world, notify } = messaging;
  if (call.state === 'ended') return;
  clearTimeout(call.ringTimer);
  const record = outcome(call, reason, media, Date.now());
  call.state = 'ended';
  notify.toUsers([call.callerId, call.calleeId], { type: 'call.ended', callId: call.id, reason });
  const conversation = world.conversations.get(call.conversationId);
  if (conversation === undefined) return;
  const text = call.kind === 'video' ? '[视频通话]' : '[语音通话]';
  notify.messageNew(conversation, world.appendMessage(conversation, { senderId: call.callerId, type: 'call', text, call: record }));
}

/** The calls a user is part of that are still ringing or on. */
export function liveCallsOf(messaging: Messaging, userId: string): StoredCall[] {
  return [...messaging.world.calls.values()].filter((call) => call.state !== 'ended' && (call.callerId === userId || call.calleeId === userId));
}

function isSignal(data: unknown): boolean {
  if (typeof data !== 'object' || data === null || Array.isArray(data)) return false;
  const fields = data as Record<string, unknown>;
  return (typeof fields.sdp === 'object' && fields.sdp !== null) || (typeof fields.candidate === 'object' && fields.candidate !== null);
}

export const addCallRoutes: SectionRoutes = (router, messaging) => {
  const { world, notify } = messaging;
  const callOfPath = (userId: string, callId: string): StoredCall => {
    const call = world.calls.get(callId);
    if (call === undefined || (call.callerId !== userId && call.calleeId !== userId)) throw notFound('通话不存在');
    return call;
  };
  const assertOn = (call: StoredCall) => {
    if (call.state === 'ended') throw conflict('CALL_ENDED', '通话已结束');
  };

  router.post('/api/calls', (ctx) => {
    const me = signedIn(messaging, ctx);
    const body = bodyOf(ctx);
    const conversation = memberConversation(messaging, me.id, requiredText(body, 'conversationId', 'conversationId 必须是会话 id'));
    const kind = body.kind ?? 'audio';
    if (kind !== 'audio' && kind !== 'video') throw badRequest('INVALID_REQUEST', 'kind 必须是 audio 或 video');
    if (conversation.type !== 'p2p') throw badRequest('NOT_P2P', '只能在单聊中发起通话');
    const calleeId = conversation.memberIds.find((id) => id !== me.id) ?? '';
    if (world.isBlocking(calleeId, me.id)) throw forbidden('对方拒绝了你的通话', 'BLOCKED');
    if (liveCallsOf(messaging, me.id).length > 0) throw conflict('BUSY', '你正在通话中');
    if (liveCallsOf(messaging, calleeId).length > 0) throw conflict('BUSY', '对方正在通话中');
    const call: StoredCall = { id: world.newId('call'), conversationId: conversation.id, callerId: me.id, calleeId, kind, state: 'ringing' };
    call.ringTimer = setTimeout(() => endCall(messaging, call, 'timeout'), world.callRingMs).unref();
    world.calls.set(call.id, call);
    notify.toUser(calleeId, { type: 'call.invite', call: { id: call.id, conversationId: conversation.id, kind }, from: userRef(world, me.id) });
    return jsonReply(200, { call: { id: call.id, calleeId, conversationId: conversation.id, kind } });
  });

  router.post('/api/calls/:callId/accept', (ctx) => {
    const me = signedIn(messaging, ctx);
    const call = callOfPath(me.id, param(ctx, 'callId'));
    assertOn(call);
    if (call.calleeId !== me.id) throw forbidden('只有被叫方可以接听');
    if (call.state === 'ringing') {
      clearTimeout(call.ringTimer);
      call.state = 'active';
      call.acceptedAt = Date.now();
      notify.toUser(call.callerId, { type: 'call.accepted', callId: call.id });
    }
    return jsonReply(200, ok);
  });

  router.post('/api/calls/:callId/decline', (ctx) => {
    const me = signedIn(messaging, ctx);
    const call = callOfPath(me.id, param(ctx, 'callId'));
    assertOn(call);
    if (call.calleeId !== me.id) throw forbidden('只有被叫方可以拒绝');
    if (call.state !== 'ringing') throw conflict('CALL_ACTIVE', '通话已接通');
    endCall(messaging, call, 'declined');
    return jsonReply(200, ok);
  });

  router.post('/api/calls/:callId/hangup', (ctx) => {
    const me = signedIn(messaging, ctx);
    const call = callOfPath(me.id, param(ctx, 'callId'));
    const body = bodyOf(ctx);
    if (body.reason !== undefined && body.reason !== 'failed') throw badRequest('INVALID_REQUEST', 'reason 只能是 failed');
    if (call.state === 'ended') return jsonReply(200, ok);
    // A side whose media never connected gives up: both hear that the call failed.
    if (body.reason === 'failed') {
      endCall(messaging, call, 'failed', 'neverConnected');
      return jsonReply(200, ok);
    }
    // Hanging up before an answer is the caller's cancel or the callee's refusal.
    const reason: CallEndReason = call.state === 'active' ? 'hangup' : call.callerId === me.id ? 'canceled' : 'declined';
    endCall(messaging, call, reason);
    return jsonReply(200, ok);
  });

  router.post('/api/calls/:callId/signal', (ctx) => {
    const me = signedIn(messaging, ctx);
    const call = callOfPath(me.id, param(ctx, 'callId'));
    assertOn(call);
    const data = bodyOf(ctx).data;
    if (!isSignal(data)) throw badRequest('INVALID_SIGNAL', 'data 必须带 sdp 或 candidate');
    const peerId = call.callerId === me.id ? call.calleeId : call.callerId;
    notify.toUser(peerId, { type: 'call.signal', callId: call.id, data });
    return jsonReply(200, ok);
  });
};
