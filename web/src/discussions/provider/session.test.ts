import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../messaging/api/error';
import type { DiscussionSignal, UserRef } from '../../messaging/api/records';
import {
  chatMessage,
  deferred,
  discussionOf,
  fakeWorld,
  FakeStream,
  FakeTrack,
  GUEST,
  HOST,
  settle,
  type FakePeerConnection,
  type FakeWorld,
} from './fakes.test-support';
import { CAMERA_MAX_BITRATE, SCREEN_MAX_BITRATE } from './rules';
import { DiscussionSession } from './session';

/** What was posted to one peer, once the posts under way are done. */
async function signalsTo(world: FakeWorld, to: string): Promise<unknown[]> {
  await settle();
  return world.api.apiSendDiscussionSignal.mock.calls.filter((call) => call[1] === to).map((call) => call[2]);
}

async function joined(world: FakeWorld, roomId = 'd1'): Promise<DiscussionSession> {
  const session = new DiscussionSession(world.deps);
  await session.join(roomId);
  return session;
}

function person(index: number): UserRef {
  return { id: `u_p${index}`, name: `成员${index}` };
}

let errors: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  errors.mockRestore();
});

describe('joining', () => {
  it('takes the microphone, joins, connects to every participant, announces its state and loads the chat', async () => {
    const world = fakeWorld({ participants: [HOST, GUEST] });
    const session = await joined(world);
    const view = session.view();

    expect(world.showDiscussion).toHaveBeenCalled();
    expect(view.room?.id).toBe('d1');
    expect(view.participants).toEqual([HOST, GUEST]);
    expect(view.micOn).toBe(true);
    expect(view.joining).toBe(false);
    expect(view.messages.map((message) => message.id)).toEqual(['m1']);
    expect(world.connections).toHaveLength(2);
    const [pc] = world.connections as [FakePeerConnection];
    expect(pc.config.iceServers).toEqual([{ urls: ['stun:127.0.0.1:3478'] }]);
    expect(world.deps.logSelectedCandidatePair).toHaveBeenCalledWith(pc, 'mesh:u_chen');
    expect(pc.transceivers.map((tx) => [tx.kind, tx.init?.direction, tx.init?.sendEncodings?.[0]?.maxBitrate])).toEqual([
      ['audio', 'sendrecv', undefined],
      // Without a camera or screen yet, their transceivers only receive.
      ['video', 'recvonly', CAMERA_MAX_BITRATE],
      ['video', 'recvonly', SCREEN_MAX_BITRATE],
    ]);
    // The microphone came before the join reply, so the audio sender carries it from the start.
    expect(pc.transceivers[0]!.sender.track).toBe(world.tracks[0]);
    expect(await signalsTo(world, HOST.id)).toEqual([{ app: { hand: false, micOn: true } }]);
    expect(await signalsTo(world, GUEST.id)).toEqual([{ app: { hand: false, micOn: true } }]);
  });

  it('only shows the module when asked to join the room it holds', async () => {
    const world = fakeWorld();
    const session = await joined(world);
    await session.join('d1');
    expect(world.api.apiJoinDiscussion).toHaveBeenCalledTimes(1);
    expect(world.showDiscussion).toHaveBeenCalledTimes(2);
  });

  it('leaves the old room on the server and keeps its data shown until the new join answers', async () => {
    const world = fakeWorld();
    const session = await joined(world);
    const reply = deferred<Awaited<ReturnType<typeof world.api.apiJoinDiscussion>>>();
    world.api.apiJoinDiscussion.mockImplementationOnce(() => reply.promise);

    const switching = session.join('d2');
    await settle();
    expect(world.api.apiLeaveDiscussion).toHaveBeenCalledWith('d1');
    expect(world.connections[0]!.closed).toBe(true);
    expect(world.tracks[0]!.readyState).toBe('ended');
    expect(session.view()).toMatchObject({ joining: true, room: { id: 'd1' } });

    reply.resolve({ discussion: { ...session.view().room!, id: 'd2' }, participants: [GUEST] });
    await switching;
    expect(session.view()).toMatchObject({ joining: false, room: { id: 'd2' }, participants: [GUEST], micOn: true });
  });

  it('drops the reply of a join that another join overtook', async () => {
    const world = fakeWorld();
    const session = new DiscussionSession(world.deps);
    const first = deferred<Awaited<ReturnType<typeof world.api.apiJoinDiscussion>>>();
    world.api.apiJoinDiscussion.mockImplementationOnce(() => first.promise);
    const slow = session.join('d1');
    await settle();
    await session.join('d2');
    first.resolve({ discussion: { ...session.view().room!, id: 'd1' }, participants: [GUEST] });
    await slow;
    expect(session.view().room?.id).toBe('d2');
    expect(session.view().participants).toEqual([HOST]);
    expect(world.connections.filter((pc) => !pc.closed)).toHaveLength(1);
  });

  it.each([
    ['the join', 'apiJoinDiscussion' as const],
    ['only the chat', 'apiGetDiscussionMessages' as const],
  ])('resets the room without telling the server when %s fails', async (_what, endpoint) => {
    const world = fakeWorld();
    world.api[endpoint].mockRejectedValueOnce(new ApiError(409, 'DISCUSSION_ENDED', '讨论已结束'));
    const session = await joined(world);
    expect(session.view()).toMatchObject({ room: null, participants: [], joining: false, micOn: false });
    expect(world.api.apiLeaveDiscussion).not.toHaveBeenCalled();
    expect(errors).toHaveBeenCalledWith('加入讨论失败:', '讨论已结束');
  });

  it('stays in the room with the microphone off when it is refused, and asks again on toggle', async () => {
    const world = fakeWorld();
    world.getUserMedia.mockRejectedValueOnce(new DOMException('denied', 'NotAllowedError'));
    const session = await joined(world);
    expect(session.view()).toMatchObject({
      room: { id: 'd1' },
      micOn: false,
      notice: { text: '无法打开麦克风：没有麦克风的使用权限，请在系统设置中允许后重试' },
    });
    expect(await signalsTo(world, HOST.id)).toEqual([{ app: { hand: false, micOn: false } }]);

    world.getUserMedia.mockRejectedValueOnce(new DOMException('Requested device not found', 'NotFoundError'));
    const first = session.view().notice!.seq;
    await session.toggleMic();
    expect(session.view().notice).toEqual({
      text: '无法打开麦克风：没有找到麦克风，请检查设备是否已连接',
      seq: first + 1,
    });

    await session.toggleMic();
    expect(session.view().micOn).toBe(true);
    expect(world.connections[0]!.transceivers[0]!.sender.track).toBe(world.tracks[0]);
  });

  it('runs one microphone request at a time', async () => {
    const world = fakeWorld();
    const session = new DiscussionSession(world.deps);
    const granted = deferred<MediaStream>();
    world.getUserMedia.mockImplementationOnce(() => granted.promise);
    const joining = session.join('d1');
    const toggled = session.toggleMic();
    granted.resolve(new FakeStream([new FakeTrack('audio')]) as unknown as MediaStream);
    await Promise.all([joining, toggled]);
    expect(world.getUserMedia).toHaveBeenCalledTimes(1);
    expect(session.view().micOn).toBe(true);
  });

  it('toggles the microphone by its enabled flag and tells everyone', async () => {
    const world = fakeWorld();
    const session = await joined(world);
    await session.toggleMic();
    expect(world.tracks[0]!.enabled).toBe(false);
    expect(session.view().micOn).toBe(false);
    expect((await signalsTo(world, HOST.id)).at(-1)).toEqual({ app: { hand: false, micOn: false } });
  });
});

describe('leaving and live events', () => {
  it.each([
    ['leave', 'apiLeaveDiscussion' as const],
    ['endRoom', 'apiEndDiscussion' as const],
  ])('%s tells the server and resets the room, also when the server fails', async (action, endpoint) => {
    const world = fakeWorld();
    world.api[endpoint].mockRejectedValueOnce(new Error('offline'));
    const session = await joined(world);
    await session[action as 'leave' | 'endRoom']();
    expect(world.api[endpoint]).toHaveBeenCalledWith('d1');
    expect(session.view()).toMatchObject({ room: null, participants: [], messages: [], micOn: false });
    expect(world.connections[0]!.closed).toBe(true);
  });

  it.each([
    ['the room ending', { type: 'discussion.ended', discussionId: 'd1' } as const],
    ['the socket going offline', { type: 'connection', online: false } as const],
  ])('resets the room on %s without a leave request', async (_what, event) => {
    const world = fakeWorld();
    const session = await joined(world);
    session.handleEvent(event);
    expect(session.view().room).toBeNull();
    expect(world.api.apiLeaveDiscussion).not.toHaveBeenCalled();
  });

  it('ignores events of another room', async () => {
    const world = fakeWorld();
    const session = await joined(world);
    session.handleEvent({ type: 'discussion.ended', discussionId: 'd9' });
    session.handleEvent({ type: 'discussion.member-joined', discussionId: 'd9', user: GUEST });
    expect(session.view()).toMatchObject({ room: { id: 'd1' }, participants: [HOST] });
  });

  it('adds a newcomer once, connects to it and tells it our state; drops a leaver and what it sent', async () => {
    const world = fakeWorld();
    const session = await joined(world);
    session.toggleHand();
    session.handleEvent({ type: 'discussion.member-joined', discussionId: 'd1', user: GUEST });
    session.handleEvent({ type: 'discussion.member-joined', discussionId: 'd1', user: GUEST });
    expect(session.view().participants).toEqual([HOST, GUEST]);
    expect(world.connections).toHaveLength(2);
    expect(await signalsTo(world, GUEST.id)).toEqual([{ app: { hand: true, micOn: true } }, { app: { hand: true, micOn: true } }]);

    const guestPc = world.connections[1]!;
    guestPc.receive(1, 'video');
    await session.handleSignal(GUEST.id, { app: { hand: true } });
    expect(session.view().remoteCam.has(GUEST.id)).toBe(true);
    session.handleEvent({ type: 'discussion.member-left', discussionId: 'd1', userId: GUEST.id });
    expect(session.view().participants).toEqual([HOST]);
    expect(guestPc.closed).toBe(true);
    expect(guestPc.ontrack).toBeNull();
    expect(session.view().remoteCam.has(GUEST.id)).toBe(false);
    expect(session.view().peerStates.has(GUEST.id)).toBe(false);
  });

  it('shows a chat message once when the live event repeats the posted one', async () => {
    const world = fakeWorld();
    const session = await joined(world);
    await session.sendMessage('  你好  ');
    expect(world.api.apiSendDiscussionMessage).toHaveBeenCalledWith('d1', '你好');
    session.handleEvent({ type: 'discussion.message', discussionId: 'd1', message: { ...chatMessage('m-sent'), text: '你好' } });
    session.handleEvent({ type: 'discussion.message', discussionId: 'd1', message: chatMessage('m3') });
    expect(session.view().messages.map((message) => message.id)).toEqual(['m1', 'm-sent', 'm3']);
    await session.sendMessage('   ');
    expect(world.api.apiSendDiscussionMessage).toHaveBeenCalledTimes(1);
  });

  it('passes a refused chat post on while the room is held, and drops it once the room changed', async () => {
    const world = fakeWorld();
    const session = await joined(world);
    world.api.apiSendDiscussionMessage.mockRejectedValueOnce(new ApiError(400, 'TEXT_TOO_LONG', '消息最多 2000 个字'));
    await expect(session.sendMessage('太长')).rejects.toThrow('消息最多 2000 个字');

    const post = deferred<never>();
    world.api.apiSendDiscussionMessage.mockImplementationOnce(() => post.promise);
    const late = session.sendMessage('迟到');
    await session.leave();
    post.reject(new Error('offline'));
    await expect(late).resolves.toBeUndefined();
    expect(session.view().messages).toEqual([]);
  });

  it('ignores an invitation to the room it is in and lets a second invitation replace the first', async () => {
    const world = fakeWorld();
    const session = await joined(world);
    session.handleEvent({ type: 'discussion.invite', discussion: { id: 'd1', title: '这里' }, from: HOST });
    expect(session.view().invitation).toBeNull();
    session.handleEvent({ type: 'discussion.invite', discussion: { id: 'd2', title: '第一' }, from: HOST });
    session.handleEvent({ type: 'discussion.invite', discussion: { id: 'd3', title: '第二' }, from: GUEST });
    expect(session.view().invitation).toEqual({ discussion: { id: 'd3', title: '第二' }, from: GUEST });

    await session.acceptInvitation();
    expect(session.view()).toMatchObject({ invitation: null, room: { id: 'd3' } });
    expect(world.api.apiLeaveDiscussion).toHaveBeenCalledWith('d1');
  });

  it('invites with a room held and passes the refusal on', async () => {
    const world = fakeWorld();
    const session = new DiscussionSession(world.deps);
    await session.invite([GUEST.id]);
    expect(world.api.apiInviteToDiscussion).not.toHaveBeenCalled();
    await session.join('d1');
    world.api.apiInviteToDiscussion.mockRejectedValueOnce(new ApiError(403, 'FORBIDDEN', '不能邀请'));
    await expect(session.invite([GUEST.id])).rejects.toThrow('不能邀请');
    await session.invite([]);
    expect(world.api.apiInviteToDiscussion).toHaveBeenCalledTimes(1);
  });
});

describe('signals', () => {
  it('obeys a mute request from the host only', async () => {
    const world = fakeWorld({ participants: [HOST, GUEST] });
    const session = await joined(world);
    await session.handleSignal(GUEST.id, { app: { muteRequest: true } });
    expect(session.view().micOn).toBe(true);
    expect(world.tracks[0]!.enabled).toBe(true);

    await session.handleSignal(HOST.id, { app: { muteRequest: true } });
    expect(session.view().micOn).toBe(false);
    expect(world.tracks[0]!.enabled).toBe(false);
    expect((await signalsTo(world, GUEST.id)).at(-1)).toEqual({ app: { hand: false, micOn: false } });
    // Nothing else: a mute request stores no state for its sender.
    expect(session.view().peerStates.has(HOST.id)).toBe(false);
  });

  it('asks a participant to mute', async () => {
    const world = fakeWorld();
    const session = await joined(world);
    session.muteParticipant(HOST.id);
    expect((await signalsTo(world, HOST.id)).at(-1)).toEqual({ app: { muteRequest: true } });
  });

  it('keeps each peer state member until a payload changes it', async () => {
    const world = fakeWorld();
    const session = await joined(world);
    await session.handleSignal(HOST.id, { app: { hand: true } });
    await session.handleSignal(HOST.id, { app: { micOn: true } });
    expect(session.view().peerStates.get(HOST.id)).toEqual({ hand: true, micOn: true });
  });

  it('lets the first offer come from the other side when polite, then negotiates its own', async () => {
    // "u_lin" sorts after "u_chen": the user gives way.
    const world = fakeWorld();
    const session = await joined(world);
    const pc = world.connections[0]!;
    await pc.onnegotiationneeded?.();
    expect(pc.signalingState).toBe('stable');
    expect(await signalsTo(world, HOST.id)).toEqual([{ app: { hand: false, micOn: true } }]);

    await session.handleSignal(HOST.id, { description: { type: 'offer', sdp: 'theirs' } });
    expect(pc.remoteDescription).toEqual({ type: 'offer', sdp: 'theirs' });
    expect((await signalsTo(world, HOST.id)).at(-1)).toEqual({ description: { type: 'answer', sdp: 'answer-sdp' } });
    await pc.onnegotiationneeded?.();
    expect((await signalsTo(world, HOST.id)).at(-1)).toEqual({ description: { type: 'offer', sdp: 'offer-sdp' } });
  });

  it('answers a colliding offer as the polite side, dropping its own', async () => {
    const world = fakeWorld();
    const session = await joined(world);
    const pc = world.connections[0]!;
    await session.handleSignal(HOST.id, { description: { type: 'offer', sdp: 'first' } });
    await pc.onnegotiationneeded?.();
    expect(pc.signalingState).toBe('have-local-offer');
    await session.handleSignal(HOST.id, { description: { type: 'offer', sdp: 'theirs' } });
    expect(pc.remoteDescription).toEqual({ type: 'offer', sdp: 'theirs' });
    expect((await signalsTo(world, HOST.id)).at(-1)).toEqual({ description: { type: 'answer', sdp: 'answer-sdp' } });
  });

  it('keeps its own offer as the impolite side and ignores the failing candidates of the dropped one', async () => {
    // "u_lin" sorts before "u_zhou": the user's offer wins.
    const world = fakeWorld({ participants: [GUEST] });
    const session = await joined(world);
    const pc = world.connections[0]!;
    await pc.onnegotiationneeded?.();
    expect((await signalsTo(world, GUEST.id)).at(-1)).toEqual({ description: { type: 'offer', sdp: 'offer-sdp' } });
    await session.handleSignal(GUEST.id, { description: { type: 'offer', sdp: 'theirs' } });
    await session.handleSignal(GUEST.id, { candidate: { candidate: 'candidate:1', sdpMid: '0' } });
    expect(pc.remoteDescription).toBeNull();
    expect(pc.signalingState).toBe('have-local-offer');
    expect(errors).not.toHaveBeenCalled();

    await session.handleSignal(GUEST.id, { description: { type: 'answer', sdp: 'their-answer' } });
    expect(pc.signalingState).toBe('stable');
    await session.handleSignal(GUEST.id, { candidate: { candidate: 'candidate:2', sdpMid: '0' } });
    expect(pc.candidates).toEqual([{ candidate: 'candidate:2', sdpMid: '0' }]);
  });

  it('reports a candidate that fails outside a dropped offer', async () => {
    const world = fakeWorld();
    const session = await joined(world);
    await session.handleSignal(HOST.id, { candidate: { candidate: 'candidate:1', sdpMid: '0' } });
    expect(errors).toHaveBeenCalledWith('信令处理失败:', expect.any(Error));
  });

  it('applies a peer\'s signals in the order they arrived, one after another', async () => {
    const world = fakeWorld();
    const session = await joined(world);
    const pc = world.connections[0]!;
    const applied = deferred<void>();
    const setRemote = pc.setRemoteDescription.bind(pc);
    pc.setRemoteDescription = async (init) => {
      await applied.promise;
      return setRemote(init);
    };
    const offer = session.handleSignal(HOST.id, { description: { type: 'offer', sdp: 'theirs' } });
    const candidate = session.handleSignal(HOST.id, { candidate: { candidate: 'candidate:1', sdpMid: '0' } });
    await settle();
    expect(pc.candidates).toEqual([]);
    applied.resolve();
    await Promise.all([offer, candidate]);
    expect(pc.candidates).toEqual([{ candidate: 'candidate:1', sdpMid: '0' }]);
    expect(errors).not.toHaveBeenCalled();
  });

  it('takes the signals that come before the join reply, and forgets a sender the reply does not name', async () => {
    const world = fakeWorld({ participants: [HOST] });
    const session = new DiscussionSession(world.deps);
    const reply = deferred<Awaited<ReturnType<typeof world.api.apiJoinDiscussion>>>();
    world.api.apiJoinDiscussion.mockImplementationOnce(() => reply.promise);
    const joining = session.join('d1');
    await settle();
    await session.handleSignal(HOST.id, { description: { type: 'offer', sdp: 'early' } });
    await session.handleSignal(GUEST.id, { description: { type: 'offer', sdp: 'gone' } });
    await session.handleSignal(GUEST.id, { app: { hand: true } });
    expect(world.connections).toHaveLength(2);
    expect(await signalsTo(world, HOST.id)).toEqual([{ description: { type: 'answer', sdp: 'answer-sdp' } }]);

    reply.resolve({ discussion: discussionOf('d1'), participants: [HOST] });
    await joining;
    const [hostPc, guestPc] = world.connections as [FakePeerConnection, FakePeerConnection];
    expect(world.connections).toHaveLength(2);
    expect(hostPc.closed).toBe(false);
    expect(hostPc.remoteDescription).toEqual({ type: 'offer', sdp: 'early' });
    expect(guestPc.closed).toBe(true);
    expect(session.view().peerStates.has(GUEST.id)).toBe(false);
  });

  it.each<[string, DiscussionSignal]>([
    ['an offer', { description: { type: 'offer', sdp: 'late' } }],
    ['a candidate', { candidate: { candidate: 'candidate:1', sdpMid: '0' } }],
    ['a state', { app: { hand: true, micOn: true } }],
    // The server relays any object a peer posts.
    ['an empty payload', {} as DiscussionSignal],
  ])('ignores %s from someone who left the room or was never in it', async (_what, data) => {
    const world = fakeWorld();
    const session = await joined(world);
    session.handleEvent({ type: 'discussion.member-joined', discussionId: 'd1', user: GUEST });
    session.handleEvent({ type: 'discussion.member-left', discussionId: 'd1', userId: GUEST.id });
    await settle();
    const before = world.api.apiSendDiscussionSignal.mock.calls.length;
    session.handleEvent({ type: 'discussion.signal', discussionId: 'd1', from: GUEST.id, data });
    await session.handleSignal('u_stranger', data);
    await settle();
    expect(world.connections.filter((pc) => !pc.closed)).toHaveLength(1);
    expect(world.connections).toHaveLength(2);
    expect(world.api.apiSendDiscussionSignal.mock.calls.length).toBe(before);
    expect([...session.view().peerStates.keys()]).toEqual([]);
    expect(errors).not.toHaveBeenCalled();
  });

  it('posts the signals to one peer one after another, in the order they were made', async () => {
    const world = fakeWorld({ participants: [GUEST] });
    const session = await joined(world);
    await settle();
    const firstPost = deferred<null>();
    world.api.apiSendDiscussionSignal.mockImplementationOnce(() => firstPost.promise);
    const pc = world.connections[0]!;
    await pc.onnegotiationneeded?.();
    pc.onicecandidate?.({ candidate: { toJSON: () => ({ candidate: 'candidate:1', sdpMid: '0' }) } });
    await settle();
    expect(world.api.apiSendDiscussionSignal).toHaveBeenCalledTimes(2);
    firstPost.resolve(null);
    expect((await signalsTo(world, GUEST.id)).slice(1)).toEqual([
      { description: { type: 'offer', sdp: 'offer-sdp' } },
      { candidate: { candidate: 'candidate:1', sdpMid: '0' } },
    ]);
    session.handleEvent({ type: 'discussion.ended', discussionId: 'd1' });
  });

  it('sends its candidates and the offer it makes, and restarts a failed connection', async () => {
    const world = fakeWorld();
    const session = await joined(world);
    const pc = world.connections[0]!;
    pc.onicecandidate?.({ candidate: { toJSON: () => ({ candidate: 'candidate:9', sdpMid: '1' }) } });
    pc.onicecandidate?.({ candidate: null });
    expect((await signalsTo(world, HOST.id)).at(-1)).toEqual({ candidate: { candidate: 'candidate:9', sdpMid: '1' } });
    pc.setConnectionState('failed');
    expect(pc.restarts).toBe(1);
    expect(session.view().room).not.toBeNull();
  });

  it('reports a failed negotiation and clears the offer flag', async () => {
    const world = fakeWorld({ participants: [GUEST] });
    await joined(world);
    const pc = world.connections[0]!;
    pc.setLocalDescription = () => Promise.reject(new Error('bad state'));
    await pc.onnegotiationneeded?.();
    expect(errors).toHaveBeenCalledWith('negotiation 失败:', expect.any(Error));
  });
});

describe('received tracks', () => {
  it('sorts tracks by the transceiver they came on and follows their mute and end', async () => {
    const world = fakeWorld();
    const session = await joined(world);
    const pc = world.connections[0]!;
    pc.addRemoteTriplet();
    const audio = pc.receive(3, 'audio');
    const camera = pc.receive(4, 'video');
    const screen = pc.receive(5, 'video');
    const onOwnScreenTx = pc.receive(2, 'video');
    const cams = session.view().remoteCam.get(HOST.id) as unknown as FakeStream;
    const screens = session.view().remoteScreen.get(HOST.id) as unknown as FakeStream;
    expect(cams.getTracks()).toEqual([audio, camera]);
    expect(screens.getTracks()).toEqual([screen, onOwnScreenTx]);

    const before = session.view().remoteCam;
    camera.fire('mute');
    expect(session.view().remoteCam).not.toBe(before);
    camera.fire('ended');
    expect(cams.getTracks()).toEqual([audio]);
  });
});

describe('camera', () => {
  it('publishes the camera to every peer and takes it back', async () => {
    const world = fakeWorld({ participants: [HOST, GUEST] });
    const session = await joined(world);
    await session.toggleCamera();
    const camera = world.tracks[1]!;
    expect(session.view().camOn).toBe(true);
    expect((session.view().localCamStream as unknown as FakeStream).getTracks()).toEqual([camera]);
    for (const pc of world.connections) expect(pc.transceivers[1]!.sender.track).toBe(camera);

    await session.toggleCamera();
    expect(camera.readyState).toBe('ended');
    expect(session.view()).toMatchObject({ camOn: false, localCamStream: null });
    // Nothing sent on it any more, so the peers' views drop the frozen frame.
    for (const pc of world.connections) expect([pc.transceivers[1]!.sender.track, pc.transceivers[1]!.direction]).toEqual([null, 'recvonly']);

    await session.toggleCamera();
    for (const pc of world.connections) expect(pc.transceivers[1]!.direction).toBe('sendrecv');
  });

  it('switches every camera off at the fifth person and allows it again, not by itself, at four', async () => {
    const world = fakeWorld({ participants: [person(1), person(2), person(3)] });
    const session = await joined(world);
    await session.toggleCamera();
    expect(session.camAllowed()).toBe(true);

    session.handleEvent({ type: 'discussion.member-joined', discussionId: 'd1', user: person(4) });
    expect(session.camAllowed()).toBe(false);
    expect(session.view().camOn).toBe(false);
    expect(world.tracks[1]!.readyState).toBe('ended');
    await session.toggleCamera();
    expect(world.getUserMedia).toHaveBeenCalledTimes(2);

    session.handleEvent({ type: 'discussion.member-left', discussionId: 'd1', userId: person(4).id });
    expect(session.camAllowed()).toBe(true);
    expect(session.view().camOn).toBe(false);
    await session.toggleCamera();
    expect(session.view().camOn).toBe(true);
  });

  it('stops a camera granted after the room changed', async () => {
    const world = fakeWorld();
    const session = await joined(world);
    const granted = deferred<MediaStream>();
    world.getUserMedia.mockImplementationOnce(() => granted.promise);
    const toggling = session.toggleCamera();
    await session.leave();
    const late = new FakeTrack('video');
    granted.resolve(new FakeStream([late]) as unknown as MediaStream);
    await toggling;
    expect(late.readyState).toBe('ended');
    expect(session.view().camOn).toBe(false);
  });

  it.each([
    ['no camera', new DOMException('Requested device not found', 'NotFoundError'), '无法打开摄像头：没有找到摄像头，请检查设备是否已连接'],
    ['no permission', new DOMException('Permission denied', 'NotAllowedError'), '无法打开摄像头：没有摄像头的使用权限，请在系统设置中允许后重试'],
  ])('leaves the camera off and says why with %s', async (_name, refusal, text) => {
    const world = fakeWorld();
    const session = await joined(world);
    world.getUserMedia.mockRejectedValueOnce(refusal);
    await session.toggleCamera();
    expect(session.view()).toMatchObject({ camOn: false, notice: { text } });
  });
});

describe('screen sharing', () => {
  it('shares through the browser, opens the overlay and stops everywhere on request', async () => {
    const world = fakeWorld();
    const session = await joined(world);
    await session.toggleScreen();
    const screen = world.tracks[1]!;
    expect(world.getDisplayMedia).toHaveBeenCalledWith({ video: true, audio: false });
    expect(session.view().screenOn).toBe(true);
    expect(world.connections[0]!.transceivers[2]!.sender.track).toBe(screen);
    expect(world.openShareOverlay).toHaveBeenCalledTimes(1);

    session.stopShare();
    expect(screen.readyState).toBe('ended');
    expect(world.closeShareOverlay).toHaveBeenCalled();
    expect(session.view()).toMatchObject({ screenOn: false, localScreenStream: null });
    expect(world.connections[0]!.transceivers[2]!.sender.track).toBeNull();
  });

  it("stops sharing when the browser's own control ends the track", async () => {
    const world = fakeWorld();
    const session = await joined(world);
    await session.toggleScreen();
    world.tracks[1]!.fire('ended');
    expect(session.view().screenOn).toBe(false);
  });

  it.each<[string, (world: FakeWorld, session: DiscussionSession) => Promise<void>, string]>([
    [
      'the browser alone',
      (_world, session) => session.toggleScreen(),
      '无法共享屏幕：屏幕共享已取消或未获允许',
    ],
    [
      'a host without an X display, then the browser',
      async (world, session) => {
        world.setNative(true);
        world.hostCaptureRefusal.mockResolvedValueOnce('此系统不支持原生屏幕捕获');
        await session.toggleScreen();
      },
      '无法共享屏幕：此系统不支持原生屏幕捕获；屏幕共享已取消或未获允许',
    ],
    [
      'a refused host start, then the browser',
      async (world, session) => {
        world.setNative(true);
        world.startNativeScreenShare.mockRejectedValueOnce(new Error('找不到该捕获来源（可能已关闭）'));
        await session.shareSource('window:7');
      },
      '无法共享屏幕：找不到该捕获来源（可能已关闭）；屏幕共享已取消或未获允许',
    ],
  ])('shows why a share could not start through %s, and stays off', async (_name, start, text) => {
    const world = fakeWorld();
    const session = await joined(world);
    world.getDisplayMedia.mockRejectedValueOnce(new DOMException('Invalid state', 'NotAllowedError'));
    await start(world, session);
    expect(session.view()).toMatchObject({ screenOn: false, localScreenStream: null, notice: { text } });
    expect(world.openShareOverlay).not.toHaveBeenCalled();
    expect(errors).toHaveBeenCalledWith('getDisplayMedia 共享失败:', 'NotAllowedError: Invalid state');
  });

  it('opens the picker for native capture and shares the chosen source through the host', async () => {
    const world = fakeWorld();
    world.setNative(true);
    const session = await joined(world);
    await session.toggleScreen();
    expect(session.view().pickerOpen).toBe(true);
    expect(world.getDisplayMedia).not.toHaveBeenCalled();

    await session.shareSource('display:1');
    expect(world.startNativeScreenShare).toHaveBeenCalledWith('display:1');
    expect(session.view()).toMatchObject({ pickerOpen: false, screenOn: true });
    expect(world.connections[0]!.transceivers[2]!.sender.track).toBe(world.tracks[1]);
    expect(world.openShareOverlay).toHaveBeenCalled();
    const share = await world.startNativeScreenShare.mock.results[0]!.value;
    // The own tile plays the share's self view; the peers get the share itself.
    expect(session.view().localScreenStream?.getTracks()).toEqual([share.selfView]);

    await session.toggleScreen();
    expect(share.stop).toHaveBeenCalled();
    expect(session.view().screenOn).toBe(false);
  });

  it.each<[string, string | null, boolean]>([
    ['a host that lists its sources', null, true],
    ['a host without an X display', '此系统不支持原生屏幕捕获', false],
  ])("asks the host before the picker: %s", async (_name, refusal, picker) => {
    const world = fakeWorld();
    world.setNative(true);
    world.hostCaptureRefusal.mockResolvedValueOnce(refusal);
    const session = await joined(world);
    await session.toggleScreen();
    expect(session.view().pickerOpen).toBe(picker);
    expect(world.getDisplayMedia).toHaveBeenCalledTimes(picker ? 0 : 1);
    expect(session.view().screenOn).toBe(!picker);
  });

  it('falls back to the browser when the host refuses, and stops a share that started after the room changed', async () => {
    const world = fakeWorld();
    world.setNative(true);
    const session = await joined(world);
    world.startNativeScreenShare.mockRejectedValueOnce(new Error('此系统不支持原生屏幕捕获'));
    await session.shareSource('window:7');
    expect(errors).toHaveBeenCalledWith('原生屏幕捕获失败，回退 getDisplayMedia:', '此系统不支持原生屏幕捕获');
    expect(world.getDisplayMedia).toHaveBeenCalled();
    expect(session.view().screenOn).toBe(true);
    session.stopShare();

    const started = deferred<{ track: MediaStreamTrack; stop: () => void }>();
    world.startNativeScreenShare.mockImplementationOnce(() => started.promise);
    const sharing = session.shareSource('display:1');
    await session.leave();
    const stop = vi.fn();
    started.resolve({ track: new FakeTrack('video') as unknown as MediaStreamTrack, stop });
    await sharing;
    expect(stop).toHaveBeenCalled();
    expect(session.view().screenOn).toBe(false);
  });

  it('shows nothing and tries nothing else when the user cancels the desktop\'s dialog', async () => {
    const world = fakeWorld();
    world.setNative(true);
    const session = await joined(world);
    await session.toggleScreen();
    world.startNativeScreenShare.mockRejectedValueOnce(new Error('已取消屏幕共享'));
    await session.shareSource('display:1');
    expect(session.view()).toMatchObject({ pickerOpen: false, screenOn: false, localScreenStream: null, notice: null });
    expect(world.getDisplayMedia).not.toHaveBeenCalled();
    expect(world.openShareOverlay).not.toHaveBeenCalled();
    expect(errors).not.toHaveBeenCalled();
  });

  it('stops sharing when the shared window closes, but not after another share took over', async () => {
    const world = fakeWorld();
    world.setNative(true);
    const session = await joined(world);
    await session.shareSource('window:7');
    const first = await world.startNativeScreenShare.mock.results[0]!.value;
    await session.shareSource('window:8');
    first.end();
    await settle();
    expect(session.view().screenOn).toBe(true);

    const second = await world.startNativeScreenShare.mock.results[1]!.value;
    second.end();
    await settle();
    expect(session.view()).toMatchObject({ screenOn: false, localScreenStream: null });
    expect(world.closeShareOverlay).toHaveBeenCalled();
    expect(world.connections[0]!.transceivers[2]!.sender.track).toBeNull();
  });

  it('gives a peer that joins later the tracks already shared', async () => {
    const world = fakeWorld();
    const session = await joined(world);
    await session.toggleCamera();
    await session.toggleScreen();
    session.handleEvent({ type: 'discussion.member-joined', discussionId: 'd1', user: GUEST });
    const senders = world.connections[1]!.transceivers.map((tx) => tx.sender.track);
    expect(senders).toEqual([world.tracks[0], world.tracks[1], world.tracks[2]]);
  });
});

describe('tearing down', () => {
  it('stops every track, closes every peer and clears the per-person state', async () => {
    const world = fakeWorld();
    const session = await joined(world);
    await session.toggleCamera();
    session.toggleHand();
    await session.handleSignal(HOST.id, { app: { hand: true } });
    session.dispose();
    expect(world.tracks.every((track) => track.readyState === 'ended')).toBe(true);
    expect(world.connections[0]!.closed).toBe(true);
    expect(session.view()).toMatchObject({ micOn: false, camOn: false, hand: false, localCamStream: null });
    expect(session.view().peerStates.size).toBe(0);
    expect(world.api.apiLeaveDiscussion).not.toHaveBeenCalled();
  });
});
