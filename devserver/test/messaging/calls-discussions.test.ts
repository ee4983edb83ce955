import { describe, expect, it } from 'vitest';
import { control, useDevServer } from '../harness.js';
import { clientFor, expectError, nextOfType, settledTypes } from './client.js';

describe('calls', { timeout: 30_000 }, () => {
  const harness = useDevServer({ testMode: true });
  const as = (userId: string) => clientFor(harness.server, userId);

  it('rings, connects, relays signals in order and leaves a call record', async () => {
    const [lin, chen] = await Promise.all(['u_lin', 'u_chen'].map(as));
    const [linSocket, chenSocket] = [await lin.socket(), await chen.socket()];
    const { call } = await lin.ok('POST', '/api/calls', { conversationId: 'c_lin_chen', kind: 'video' });
    expect(call).toMatchObject({ calleeId: 'u_chen' });
    const invite = await nextOfType(chenSocket, 'call.invite');
    expect(invite).toEqual({ type: 'call.invite', call: { id: call.id, conversationId: 'c_lin_chen', kind: 'video' }, from: { id: 'u_lin', name: '林晓雨', avatarColor: '#4f7cff', online: true } });
    expectError(await lin.call('POST', `/api/calls/${call.id}/accept`), 403, 'FORBIDDEN');
    expectError(await (await as('u_zhou')).call('POST', '/api/calls', { conversationId: 'c_lin_zhou' }), 409, 'BUSY');
    await chen.ok('POST', `/api/calls/${call.id}/accept`);
    expect(await nextOfType(linSocket, 'call.accepted')).toEqual({ type: 'call.accepted', callId: call.id });

    const signals = Array.from({ length: 6 }, (_, index) => ({ candidate: { candidate: `candidate:${index}`, sdpMid: '0' } }));
    await lin.ok('POST', `/api/calls/${call.id}/signal`, { data: { sdp: { type: 'offer', sdp: 'v=0' } } });
    for (const data of signals) await lin.ok('POST', `/api/calls/${call.id}/signal`, { data });
    const received = [];
    for (let index = 0; index < 7; index++) received.push((await nextOfType(chenSocket, 'call.signal')).data);
    expect(received).toEqual([{ sdp: { type: 'offer', sdp: 'v=0' } }, ...signals]);
    expectError(await lin.call('POST', `/api/calls/${call.id}/signal`, { data: 'hi' }), 400, 'INVALID_SIGNAL');

    await chen.ok('POST', `/api/calls/${call.id}/hangup`);
    expect(await nextOfType(linSocket, 'call.ended')).toEqual({ type: 'call.ended', callId: call.id, reason: 'hangup' });
    const record = await nextOfType(linSocket, 'message.new');
    expect(record.message).toMatchObject({ type: 'call', senderId: 'u_lin', text: '[视频通话]', call: { kind: 'video', status: 'completed' } });
    // Whole seconds between the answer and the hang-up.
    expect(Number.isInteger(record.message.call.durationSec) && record.message.call.durationSec >= 0).toBe(true);
    expectError(await chen.call('POST', `/api/calls/${call.id}/accept`), 409, 'CALL_ENDED');
  });

  it.each([
    ['the callee declines', 'u_chen', 'decline', 'declined', 'declined'],
    ['the caller hangs up first', 'u_lin', 'hangup', 'canceled', 'canceled'],
  ])('ends a ringing call when %s', async (_, actor, action, reason, status) => {
    const lin = await as('u_lin');
    const linSocket = await lin.socket();
    const chenSocket = await (await as('u_chen')).socket();
    const { call } = await lin.ok('POST', '/api/calls', { conversationId: 'c_lin_chen' });
    await (await as(actor)).ok('POST', `/api/calls/${call.id}/${action}`);
    expect(await nextOfType(chenSocket, 'call.ended')).toEqual({ type: 'call.ended', callId: call.id, reason });
    expect((await nextOfType(linSocket, 'message.new')).message.call).toEqual({ kind: 'audio', status, durationSec: 0 });
  });

  it('times out an unanswered call as missed', async () => {
    await control(harness.server.messagingUrl, 'POST', '/__test/call-ring-timeout', { ms: 50 });
    const lin = await as('u_lin');
    const chenSocket = await (await as('u_chen')).socket();
    const { call } = await lin.ok('POST', '/api/calls', { conversationId: 'c_lin_chen', kind: 'audio' });
    expect(await nextOfType(chenSocket, 'call.ended')).toEqual({ type: 'call.ended', callId: call.id, reason: 'timeout' });
    expect((await nextOfType(chenSocket, 'message.new')).message.call.status).toBe('missed');
    expect((await control(harness.server.messagingUrl, 'POST', '/__test/call-ring-timeout', { ms: 0 })).status).toBe(400);
  });

  it.each([
    ['the caller', 'u_lin', 'u_chen'],
    ['the callee', 'u_chen', 'u_lin'],
  ])('ends an answered call whose media never connected as failed when %s gives up', async (_, quitter, other) => {
    const [lin, chen] = await Promise.all(['u_lin', 'u_chen'].map(as));
    const otherSocket = await (other === 'u_lin' ? lin : chen).socket();
    const { call } = await lin.ok('POST', '/api/calls', { conversationId: 'c_lin_chen', kind: 'video' });
    await chen.ok('POST', `/api/calls/${call.id}/accept`);
    const quitterClient = quitter === 'u_lin' ? lin : chen;
    expectError(await quitterClient.call('POST', `/api/calls/${call.id}/hangup`, { reason: 'bored' }), 400, 'INVALID_REQUEST');
    await quitterClient.ok('POST', `/api/calls/${call.id}/hangup`, { reason: 'failed' });
    expect(await nextOfType(otherSocket, 'call.ended')).toEqual({ type: 'call.ended', callId: call.id, reason: 'failed' });
    expect((await nextOfType(otherSocket, 'message.new')).message.call).toEqual({ kind: 'video', status: 'failed', durationSec: 0 });
    await quitterClient.ok('POST', `/api/calls/${call.id}/hangup`, { reason: 'failed' });
  });

  it('ends the call of a user whose last socket closes', async () => {
    const [lin, chen] = await Promise.all(['u_lin', 'u_chen'].map(as));
    const linSocket = await lin.socket();
    const chenSocket = await chen.socket();
    const { call } = await lin.ok('POST', '/api/calls', { conversationId: 'c_lin_chen' });
    await chen.ok('POST', `/api/calls/${call.id}/accept`);
    chenSocket.close();
    expect(await nextOfType(linSocket, 'call.ended')).toEqual({ type: 'call.ended', callId: call.id, reason: 'failed' });
  });

  it('refuses calls in groups and unknown kinds', async () => {
    const lin = await as('u_lin');
    expectError(await lin.call('POST', '/api/calls', { conversationId: 'c_team' }), 400, 'NOT_P2P');
    expectError(await lin.call('POST', '/api/calls', { conversationId: 'c_lin_chen', kind: 'screen' }), 400, 'INVALID_REQUEST');
    expect(await lin.ok('GET', '/api/turn-credentials')).toEqual({ urls: [], username: '', credential: '', ttlSec: 3600 });
  });
});

describe('discussion rooms', { timeout: 30_000 }, () => {
  const harness = useDevServer({ testMode: true });
  const as = (userId: string) => clientFor(harness.server, userId);

  it('joins, relays signals to one person in order, chats and ends', async () => {
    const [lin, chen, zhou] = await Promise.all(['u_lin', 'u_chen', 'u_zhou'].map(as));
    const [linSocket, chenSocket, zhouSocket] = [await lin.socket(), await chen.socket(), await zhou.socket()];
    const { discussion } = await lin.ok('POST', '/api/discussions', { title: '发版讨论', type: 'meeting', visibility: 'private' });
    expect(discussion).toMatchObject({ status: 'live', hostId: 'u_lin', host: { id: 'u_lin' }, liveCount: 0, code: expect.stringMatching(/^\d+$/), endedAt: null });
    expect((await lin.ok('POST', `/api/discussions/${discussion.id}/join`)).participants).toEqual([]);
    expectError(await chen.call('POST', `/api/discussions/${discussion.id}/join`), 404, 'NOT_FOUND');

    await lin.ok('POST', `/api/discussions/${discussion.id}/invite`, { userIds: ['u_chen'] });
    expect(await nextOfType(chenSocket, 'discussion.invite')).toMatchObject({ discussion: { id: discussion.id, title: '发版讨论' }, from: { id: 'u_lin' } });
    const joined = await chen.ok('POST', `/api/discussions/${discussion.id}/join`);
    expect(joined.participants.map((person: any) => person.id)).toEqual(['u_lin']);
    expect(await nextOfType(linSocket, 'discussion.member-joined')).toMatchObject({ discussionId: discussion.id, user: { id: 'u_chen' } });

    await zhou.ok('POST', '/api/discussions/join-by-code', { code: discussion.code });
    await zhou.ok('POST', `/api/discussions/${discussion.id}/join`);
    const signals = [{ description: { type: 'offer', sdp: 'v=0' } }, { candidate: { candidate: 'c1' } }, { app: { hand: true, micOn: false } }, { app: { muteRequest: true } }];
    for (const data of signals) await lin.ok('POST', `/api/discussions/${discussion.id}/signal`, { to: 'u_chen', data });
    const got = [];
    for (let index = 0; index < signals.length; index++) got.push(await nextOfType(chenSocket, 'discussion.signal'));
    expect(got).toEqual(signals.map((data) => ({ type: 'discussion.signal', discussionId: discussion.id, from: 'u_lin', data })));
    expect(await settledTypes(zhouSocket)).not.toContain('discussion.signal');
    expectError(await lin.call('POST', `/api/discussions/${discussion.id}/signal`, { to: 'u_nobody', data: {} }), 404, 'NOT_FOUND');

    const { message } = await chen.ok('POST', `/api/discussions/${discussion.id}/messages`, { text: ' 我来了 ' });
    expect(message).toMatchObject({ senderId: 'u_chen', text: '我来了' });
    expect((await nextOfType(zhouSocket, 'discussion.message')).message).toEqual(message);
    expect((await lin.ok('GET', `/api/discussions/${discussion.id}/messages`)).messages).toEqual([message]);

    await zhou.ok('POST', `/api/discussions/${discussion.id}/leave`);
    expect(await nextOfType(linSocket, 'discussion.member-left')).toEqual({ type: 'discussion.member-left', discussionId: discussion.id, userId: 'u_zhou' });
    expectError(await chen.call('POST', `/api/discussions/${discussion.id}/end`), 403, 'FORBIDDEN');
    await lin.ok('POST', `/api/discussions/${discussion.id}/end`);
    expect(await nextOfType(chenSocket, 'discussion.ended')).toEqual({ type: 'discussion.ended', discussionId: discussion.id });
    expect((await chen.ok('GET', '/api/discussions/history')).discussions.map((room: any) => room.id)).toContain(discussion.id);
    expectError(await chen.call('POST', `/api/discussions/${discussion.id}/join`), 409, 'DISCUSSION_ENDED');
  });

  it('ends a room when the last person leaves and checks codes', async () => {
    const lin = await as('u_lin');
    const { discussion } = await lin.ok('POST', '/api/discussions', { title: '临时', type: 'chat', visibility: 'public' });
    await lin.ok('POST', `/api/discussions/${discussion.id}/join`);
    await lin.ok('POST', `/api/discussions/${discussion.id}/leave`);
    expect((await lin.ok('GET', '/api/discussions')).discussions.map((room: any) => room.id)).not.toContain(discussion.id);
    expectError(await lin.call('POST', '/api/discussions/join-by-code', { code: 'abc' }), 400, 'INVALID_CODE');
    expectError(await lin.call('POST', '/api/discussions/join-by-code', { code: discussion.code }), 404, 'NOT_FOUND');
    expectError(await lin.call('POST', '/api/discussions', { title: ' ', type: 'chat', visibility: 'public' }), 400, 'INVALID_NAME');
  });
});
