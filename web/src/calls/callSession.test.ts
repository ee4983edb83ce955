// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../messaging/api';
import type { WsEvent } from '../messaging/events';
import { CALL_TOAST_MS } from './callRules';
import { CallSession } from './callSession';
import type { IceServer } from './iceServers';
import {
  CHEN,
  CONNECT_DEADLINE_MS,
  deferred,
  fakeCallDeps,
  FALLBACK_SERVERS,
  FakePeerConnection,
  FakeTrack,
  RELAY_SERVERS,
} from './callFakes.test-support';

const settle = async () => {
  for (let i = 0; i < 30; i += 1) await Promise.resolve();
};

const invite = (id = 'call9', kind = 'audio', fromId = CHEN.id): WsEvent => ({
  type: 'call.invite',
  call: { id, conversationId: 'c_lin_chen', kind: kind as 'audio' },
  from: { id: fromId, name: '来电者', avatarColor: '#123456', online: false },
});
const accepted = (callId = 'call1'): WsEvent => ({ type: 'call.accepted', callId });
const ended = (reason: string, callId = 'call1'): WsEvent => ({ type: 'call.ended', callId, reason: reason as 'hangup' });
const signal = (data: unknown, callId = 'call1'): WsEvent => ({ type: 'call.signal', callId, data: data as never });
const candidate = (n: number) => ({ candidate: `candidate:${n} 1 udp 1 127.0.0.1 ${5000 + n} typ host`, sdpMid: '0', sdpMLineIndex: 0 });

function setup(over: Parameters<typeof fakeCallDeps>[0] = {}) {
  const fakes = fakeCallDeps(over);
  const session = new CallSession(fakes.deps);
  const pc = (): FakePeerConnection => {
    const last = fakes.connections.at(-1);
    if (!last) throw new Error('no peer connection');
    return last;
  };
  return { ...fakes, session, pc, phase: () => session.getView().phase, toast: () => session.getView().toast?.text ?? null };
}

/** A caller whose call was answered, with the offer sent. */
async function connectedCaller(kind: 'audio' | 'video' = 'audio', over: Parameters<typeof fakeCallDeps>[0] = {}) {
  const s = setup(over);
  await s.session.startCall('c_lin_chen', CHEN.id, kind);
  s.session.handleEvent(accepted());
  await settle();
  return s;
}

/** A callee that accepted and answered the caller's offer. */
async function connectedCallee(kind: 'audio' | 'video' = 'audio') {
  const s = setup();
  s.session.handleEvent(invite('call9', kind));
  await s.session.accept();
  s.session.handleEvent(signal({ sdp: { type: 'offer', sdp: 'offer-sdp' } }, 'call9'));
  await settle();
  return s;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('placing a call', () => {
  it('rings, then on acceptance opens the microphone and sends one offer', async () => {
    const s = setup();
    await s.session.startCall('c_lin_chen', CHEN.id);
    expect(s.api.startCall).toHaveBeenCalledWith('c_lin_chen', 'audio');
    expect(s.session.getView()).toMatchObject({ phase: 'outgoing', peer: CHEN, kind: 'audio' });
    expect(s.deps.getUserMedia).not.toHaveBeenCalled();

    s.session.handleEvent(accepted());
    s.session.handleEvent(accepted());
    await settle();
    expect(s.phase()).toBe('active');
    expect(s.deps.getUserMedia).toHaveBeenCalledTimes(1);
    expect(s.deps.getUserMedia).toHaveBeenCalledWith({ audio: true, video: false });
    expect(s.connections).toHaveLength(1);
    expect(s.pc().config).toEqual({ iceServers: [{ urls: ['stun:stun.test:19302'] }] });
    expect(s.api.signal.mock.calls).toEqual([['call1', { sdp: { type: 'offer', sdp: 'offer-sdp' } }]]);
  });

  it('applies the answer and the candidates that came before it, in order', async () => {
    const s = await connectedCaller();
    s.session.handleEvent(signal({ candidate: candidate(1) }));
    s.session.handleEvent(signal({ candidate: candidate(2) }));
    expect(s.pc().added).toEqual([]);
    s.session.handleEvent(signal({ sdp: { type: 'answer', sdp: 'answer-sdp' } }));
    await settle();
    expect(s.pc().remoteDescription).toEqual({ type: 'answer', sdp: 'answer-sdp' });
    s.session.handleEvent(signal({ candidate: candidate(3) }));
    await settle();
    expect(s.pc().added.map((c) => c.candidate)).toEqual([candidate(1), candidate(2), candidate(3)].map((c) => c.candidate));
  });

  it('sends its own candidates and caps the video sender', async () => {
    const s = await connectedCaller('video');
    s.pc().emitCandidate(candidate(7));
    expect(s.api.signal).toHaveBeenLastCalledWith('call1', { candidate: candidate(7) });
    const video = s.pc().senders.find((sender) => sender.track.kind === 'video');
    const audio = s.pc().senders.find((sender) => sender.track.kind === 'audio');
    await settle();
    expect(video?.params.encodings).toEqual([{ maxBitrate: 800_000 }]);
    expect(audio?.params.encodings).toEqual([]);
  });

  it('shows the server\'s refusal, or a text of its own, and stays idle', async () => {
    const refused = setup();
    refused.api.startCall.mockRejectedValueOnce(new ApiError(409, 'BUSY', '对方正在通话中'));
    await refused.session.startCall('c_lin_chen', CHEN.id);
    expect([refused.phase(), refused.toast()]).toEqual(['idle', '对方正在通话中']);

    const broken = setup();
    broken.api.startCall.mockRejectedValueOnce(new TypeError('boom'));
    await broken.session.startCall('c_lin_chen', CHEN.id);
    expect([broken.phase(), broken.toast()]).toEqual(['idle', '无法发起通话']);
  });

  it('a second press while the first request runs places no second call', async () => {
    const start = deferred<{ call: { id: string; calleeId: string } }>();
    const s = setup();
    s.api.startCall.mockReturnValueOnce(start.promise);
    const first = s.session.startCall('c_lin_chen', CHEN.id);
    await s.session.startCall('c_lin_chen', CHEN.id, 'video');
    start.resolve({ call: { id: 'call1', calleeId: CHEN.id } });
    await first;
    expect(s.api.startCall).toHaveBeenCalledTimes(1);
    expect(s.session.getView().kind).toBe('audio');
  });

  it('an invitation that arrives while the request runs wins; the started call is hung up', async () => {
    const start = deferred<{ call: { id: string; calleeId: string } }>();
    const s = setup();
    s.api.startCall.mockReturnValueOnce(start.promise);
    const placing = s.session.startCall('c_lin_chen', CHEN.id);
    s.session.handleEvent(invite('call9'));
    start.resolve({ call: { id: 'call1', calleeId: CHEN.id } });
    await placing;
    expect(s.api.hangup).toHaveBeenCalledWith('call1');
    expect(s.phase()).toBe('incoming');
  });

  it('starting again while the end toast shows starts the call and removes the toast', async () => {
    const s = setup();
    await s.session.startCall('c_lin_chen', CHEN.id);
    s.session.hangup();
    expect([s.phase(), s.toast()]).toEqual(['ended', '已取消']);
    s.api.startCall.mockResolvedValueOnce({ call: { id: 'call2', calleeId: CHEN.id } });
    await s.session.startCall('c_lin_chen', CHEN.id);
    expect([s.phase(), s.toast()]).toEqual(['outgoing', null]);
    vi.advanceTimersByTime(CALL_TOAST_MS);
    expect(s.phase()).toBe('outgoing');
  });
});

describe('receiving a call', () => {
  it('shows the store\'s view of a known caller and the event\'s fields of a stranger', () => {
    const known = setup();
    known.session.handleEvent(invite('call9', 'video'));
    expect(known.session.getView()).toMatchObject({ phase: 'incoming', kind: 'video', peer: CHEN });

    const stranger = setup();
    stranger.session.handleEvent(invite('call9', 'screen', 'u_x'));
    expect(stranger.session.getView()).toMatchObject({
      kind: 'audio',
      peer: { id: 'u_x', name: '来电者', avatarColor: '#123456', online: false },
    });
  });

  it('answers the offer once, with the candidates that arrived before it', async () => {
    const s = setup();
    s.session.handleEvent(invite('call9', 'video'));
    await s.session.accept();
    expect(s.phase()).toBe('active');
    expect(s.api.accept).toHaveBeenCalledWith('call9');
    expect(s.deps.getUserMedia).not.toHaveBeenCalled();
    s.session.handleEvent(signal({ candidate: candidate(1) }, 'call9'));
    s.session.handleEvent(signal({ sdp: { type: 'offer', sdp: 'offer-sdp' } }, 'call9'));
    s.session.handleEvent(signal({ candidate: candidate(2) }, 'call9'));
    s.session.handleEvent(signal({ sdp: { type: 'offer', sdp: 'again' } }, 'call9'));
    await settle();
    expect(s.deps.getUserMedia).toHaveBeenCalledWith({ audio: true, video: true });
    expect(s.connections).toHaveLength(1);
    expect(s.pc().remoteDescription).toEqual({ type: 'offer', sdp: 'offer-sdp' });
    expect(s.pc().added.map((c) => c.candidate)).toEqual([candidate(1).candidate, candidate(2).candidate]);
    expect(s.api.signal.mock.calls).toEqual([['call9', { sdp: { type: 'answer', sdp: 'answer-sdp' } }]]);
  });

  it.each([
    ['outgoing', async (s: ReturnType<typeof setup>) => void (await s.session.startCall('c_lin_chen', CHEN.id))],
    ['incoming', async (s: ReturnType<typeof setup>) => s.session.handleEvent(invite('call5'))],
    ['active', async (s: ReturnType<typeof setup>) => {
      await s.session.startCall('c_lin_chen', CHEN.id);
      s.session.handleEvent(accepted());
    }],
  ])('a second invitation while a call is %s is ignored', async (phase, reach) => {
    const s = setup();
    await reach(s);
    const before = s.session.getView();
    expect(before.phase).toBe(phase);
    s.session.handleEvent(invite('call7', 'video'));
    expect(s.session.getView()).toBe(before);
    s.session.hangup();
    expect(s.api.hangup).toHaveBeenCalledWith(phase === 'incoming' ? 'call5' : 'call1');
  });

  it('declining tells the server and returns to idle without a toast', () => {
    const s = setup();
    s.session.handleEvent(invite());
    s.session.decline();
    expect(s.api.decline).toHaveBeenCalledWith('call9');
    expect([s.phase(), s.toast()]).toEqual(['idle', null]);
  });

  it.each([
    [new ApiError(409, 'CALL_ENDED', '通话已结束了'), '通话已结束了'],
    [new Error('offline'), '通话已结束'],
  ])('a refused acceptance ends the call with %s', async (error, text) => {
    const s = setup();
    s.api.accept.mockRejectedValueOnce(error);
    s.session.handleEvent(invite());
    await s.session.accept();
    expect([s.phase(), s.toast()]).toEqual(['ended', text]);
  });
});

describe('ending a call', () => {
  it.each([
    ['hangup', 'caller', '通话已结束'],
    ['declined', 'caller', '对方已拒绝'],
    ['timeout', 'caller', '对方无应答'],
    ['canceled', 'callee', '对方已取消'],
    ['timeout', 'callee', '未接听'],
    ['failed', 'callee', '通话中断'],
  ])('the server\'s "%s" reads to the %s as %s', async (reason, role, text) => {
    const s = setup();
    if (role === 'caller') await s.session.startCall('c_lin_chen', CHEN.id);
    else s.session.handleEvent(invite('call1'));
    s.session.handleEvent(ended(reason));
    expect([s.phase(), s.toast()]).toEqual(['ended', text]);
    vi.advanceTimersByTime(CALL_TOAST_MS - 1);
    expect(s.phase()).toBe('ended');
    vi.advanceTimersByTime(1);
    expect([s.phase(), s.toast()]).toEqual(['idle', null]);
  });

  it('an unknown reason returns to idle without a toast; another call\'s end is ignored', async () => {
    const s = setup();
    await s.session.startCall('c_lin_chen', CHEN.id);
    s.session.handleEvent(ended('hangup', 'other'));
    expect(s.phase()).toBe('outgoing');
    s.session.handleEvent(ended('busy'));
    expect([s.phase(), s.toast()]).toEqual(['idle', null]);
  });

  it('hanging up an answered call tears everything down and counts no more seconds', async () => {
    const s = await connectedCaller('video');
    const audio = document.createElement('audio');
    s.session.setMediaElement('audio', audio);
    const remote = new FakeTrack('audio');
    s.pc().ontrack?.({ track: remote, streams: [] });
    expect(audio.srcObject).not.toBeNull();
    vi.advanceTimersByTime(3000);
    expect(s.session.getView().elapsed).toBe(3);
    const local = s.streams[0]!;
    s.session.hangup();
    expect(s.api.hangup).toHaveBeenCalledWith('call1');
    expect([s.phase(), s.toast()]).toEqual(['ended', '通话已结束']);
    expect(s.pc().closed).toBe(true);
    expect(s.pc().onicecandidate).toBeNull();
    expect(local.tracks.every((track) => track.stop.mock.calls.length === 1)).toBe(true);
    expect(audio.srcObject).toBeNull();
    expect(s.session.getView()).toMatchObject({ elapsed: 0, kind: 'audio', peer: null });
  });

  it('losing the live connection ends the call here only', async () => {
    const s = await connectedCallee();
    s.session.handleEvent({ type: 'connection', online: false });
    expect([s.phase(), s.toast()]).toEqual(['ended', '通话中断']);
    expect(s.api.hangup).not.toHaveBeenCalled();
  });

  it('a caller without a microphone hangs up and says so', async () => {
    const s = setup();
    vi.mocked(s.deps.getUserMedia).mockRejectedValueOnce(new Error('denied'));
    await s.session.startCall('c_lin_chen', CHEN.id);
    s.session.handleEvent(accepted());
    await settle();
    expect(s.api.hangup).toHaveBeenCalledWith('call1');
    expect([s.phase(), s.toast()]).toEqual(['ended', '无法访问麦克风']);
  });

  it.each<[string, (pc: FakePeerConnection) => void, 'caller' | 'callee']>([
    ['the offer cannot be made', (pc) => (pc.failNext = 'createOffer'), 'caller'],
    ['the offer cannot be applied', (pc) => (pc.failNext = 'setRemoteDescription'), 'callee'],
  ])('when %s the call is hung up as interrupted', async (_name, breakIt, role) => {
    const s = setup({
      createPeerConnection: (config) => {
        const pc = new FakePeerConnection(config);
        breakIt(pc);
        s.connections.push(pc);
        return pc as unknown as RTCPeerConnection;
      },
    });
    if (role === 'caller') {
      await s.session.startCall('c_lin_chen', CHEN.id);
      s.session.handleEvent(accepted());
    } else {
      s.session.handleEvent(invite('call1'));
      await s.session.accept();
      s.session.handleEvent(signal({ sdp: { type: 'offer', sdp: 'x' } }));
    }
    await settle();
    expect(s.api.hangup).toHaveBeenCalledWith('call1');
    expect([s.phase(), s.toast()]).toEqual(['ended', '通话中断']);
  });

  it('a video callee without a camera is told so', async () => {
    const s = setup({ getUserMedia: vi.fn(async () => Promise.reject(new Error('denied'))) });
    s.session.handleEvent(invite('call1', 'video'));
    await s.session.accept();
    s.session.handleEvent(signal({ sdp: { type: 'offer', sdp: 'x' } }));
    await settle();
    expect([s.phase(), s.toast()]).toEqual(['ended', '无法访问摄像头或麦克风']);
    expect(s.api.hangup).toHaveBeenCalledWith('call1');
  });

  it('a connection that was up and then fails ends the call as interrupted', async () => {
    const s = await connectedCaller();
    s.pc().become('connected');
    s.pc().become('failed');
    expect([s.phase(), s.toast()]).toEqual(['ended', '通话中断']);
    expect(s.api.hangup.mock.calls).toEqual([['call1']]);
  });

  it('media that arrive after the call ended are stopped and open no connection', async () => {
    const media = deferred<MediaStream>();
    const s = setup({ getUserMedia: vi.fn(() => media.promise) });
    await s.session.startCall('c_lin_chen', CHEN.id);
    s.session.handleEvent(accepted());
    s.session.handleEvent(ended('hangup'));
    const late = new FakeTrack('audio');
    media.resolve({ getTracks: () => [late] } as unknown as MediaStream);
    await settle();
    expect(late.stop).toHaveBeenCalled();
    expect(s.connections).toHaveLength(0);
  });
});

describe('during a call', () => {
  it('mute and camera switch the local tracks, and do nothing before media exist', async () => {
    const ringing = setup();
    await ringing.session.startCall('c_lin_chen', CHEN.id, 'video');
    ringing.session.toggleMute();
    expect(ringing.session.getView().muted).toBe(false);

    const s = await connectedCaller('video');
    const [mic, camera] = s.streams[0]!.tracks;
    s.session.toggleMute();
    s.session.toggleCamera();
    expect([mic!.enabled, camera!.enabled, s.session.getView().muted, s.session.getView().cameraOff]).toEqual([false, false, true, true]);
    s.session.toggleMute();
    expect(mic!.enabled).toBe(true);
  });

  it('a relayed video call goes on as audio, told once, on the same connection', async () => {
    const info = vi.spyOn(console, 'info').mockImplementation(() => {});
    const s = await connectedCaller('video');
    const preview = document.createElement('video');
    s.session.setMediaElement('localVideo', preview);
    expect(preview.srcObject).not.toBeNull();
    s.pc().stats = new Map<string, unknown>([
      ['L', { id: 'L', type: 'local-candidate', candidateType: 'relay', protocol: 'udp', address: '10.0.0.1' }],
      ['R', { id: 'R', type: 'remote-candidate', candidateType: 'host', address: '10.0.0.2' }],
      ['P', { id: 'P', type: 'candidate-pair', localCandidateId: 'L', remoteCandidateId: 'R', state: 'succeeded', nominated: true }],
    ]);
    s.pc().become('connected');
    await settle();
    const camera = s.streams[0]!.getVideoTracks()[0]!;
    expect(camera.stop).toHaveBeenCalled();
    expect(preview.srcObject).toBeNull();
    expect(s.session.getView()).toMatchObject({ kind: 'audio', phase: 'active' });
    expect(s.toast()).toBe('当前网络不支持视频，已转为语音通话');
    expect(info).toHaveBeenCalledWith(expect.stringContaining('[ice:call]'));
    expect(s.connections).toHaveLength(1);
    vi.advanceTimersByTime(CALL_TOAST_MS);
    expect([s.phase(), s.toast()]).toEqual(['active', null]);
    info.mockRestore();
  });

  it('signals of another call or of no known shape change nothing', async () => {
    const s = await connectedCaller();
    s.session.handleEvent(signal({ sdp: { type: 'answer', sdp: 'x' } }, 'other'));
    s.session.handleEvent(signal('garbage'));
    s.session.handleEvent(signal({ candidate: { candidate: 5 } }));
    s.session.handleEvent(signal({ sdp: { type: 'offer', sdp: 'x' } }));
    await settle();
    expect(s.pc().setRemoteDescription).not.toHaveBeenCalled();
    expect(s.phase()).toBe('active');
  });
});

describe('sign-out', () => {
  it('drops the call without telling the server, and hangs up a call started meanwhile', async () => {
    const s = await connectedCaller();
    s.session.unmount();
    expect(s.pc().closed).toBe(true);
    expect(s.api.hangup).not.toHaveBeenCalled();
    expect(s.phase()).toBe('idle');

    const start = deferred<{ call: { id: string; calleeId: string } }>();
    const t = setup();
    t.api.startCall.mockReturnValueOnce(start.promise);
    const placing = t.session.startCall('c_lin_chen', CHEN.id);
    t.session.unmount();
    start.resolve({ call: { id: 'call3', calleeId: CHEN.id } });
    await placing;
    expect(t.api.hangup).toHaveBeenCalledWith('call3');
    expect(t.phase()).toBe('idle');
  });
});

const sdpTypes = (s: ReturnType<typeof setup>) =>
  s.api.signal.mock.calls.map(([, data]) => ('sdp' in data ? data.sdp.type : 'candidate'));

/** A caller whose offer was answered. */
async function answeredCaller() {
  const s = await connectedCaller();
  s.session.handleEvent(signal({ sdp: { type: 'answer', sdp: 'answer-sdp' } }));
  await settle();
  return s;
}

describe('a media connection that does not come up', () => {
  const reach = { caller: answeredCaller, callee: connectedCallee };

  it.each<[string, 'caller' | 'callee', (pc: FakePeerConnection) => void, string | null]>([
    ['the caller\'s stays new past the deadline', 'caller', () => {}, '通话连接失败'],
    ['the callee\'s stays new past the deadline', 'callee', () => {}, '通话连接失败'],
    ['the caller\'s is still connecting at the deadline', 'caller', (pc) => pc.become('connecting'), '通话连接失败'],
    ['the callee\'s connects in time', 'callee', (pc) => pc.become('connected'), null],
    ['the caller\'s connects in time and drops to disconnected', 'caller', (pc) => {
      pc.become('connected');
      pc.become('disconnected');
    }, null],
  ])('when %s', async (_name, role, act, text) => {
    const s = await reach[role]();
    act(s.pc());
    vi.advanceTimersByTime(CONNECT_DEADLINE_MS - 1);
    expect(s.phase()).toBe('active');
    vi.advanceTimersByTime(1);
    const callId = role === 'caller' ? 'call1' : 'call9';
    if (text === null) {
      expect(s.phase()).toBe('active');
      expect(s.api.hangup).not.toHaveBeenCalled();
    } else {
      expect([s.phase(), s.toast()]).toEqual(['ended', text]);
      expect(s.api.hangup.mock.calls).toEqual([[callId, 'failed']]);
      expect(s.pc().closed).toBe(true);
    }
  });

  it('a connection that fails before it was ever up is a failed start, told to the server', async () => {
    const s = await answeredCaller();
    s.pc().become('connecting');
    s.pc().become('failed');
    expect([s.phase(), s.toast()]).toEqual(['ended', '通话连接失败']);
    expect(s.api.hangup.mock.calls).toEqual([['call1', 'failed']]);
  });

  it('counts the deadline from the answer, not from the offer', async () => {
    const s = await connectedCaller();
    vi.advanceTimersByTime(CONNECT_DEADLINE_MS);
    s.session.handleEvent(signal({ sdp: { type: 'answer', sdp: 'answer-sdp' } }));
    await settle();
    vi.advanceTimersByTime(CONNECT_DEADLINE_MS - 1);
    expect(s.phase()).toBe('active');
    vi.advanceTimersByTime(1);
    expect(s.toast()).toBe('通话连接失败');
  });

  it.each([
    ['never came up here either', '通话连接失败', (_pc: FakePeerConnection) => {}],
    ['had been up', '通话中断', (pc: FakePeerConnection) => pc.become('connected')],
  ])('the other side giving up as failed on a connection that %s reads %s', async (_name, text, act) => {
    const s = await answeredCaller();
    act(s.pc());
    s.session.handleEvent(ended('failed'));
    expect([s.phase(), s.toast()]).toEqual(['ended', text]);
    expect(s.api.hangup).not.toHaveBeenCalled();
  });

  it('a call ended meanwhile is not hung up again when the deadline passes', async () => {
    const s = await answeredCaller();
    s.session.hangup();
    vi.advanceTimersByTime(CONNECT_DEADLINE_MS);
    expect(s.api.hangup.mock.calls).toEqual([['call1']]);
    expect([s.phase(), s.toast()]).toEqual(['idle', null]);
  });
});

describe('relay credentials of a call', () => {
  it('builds the connection with the servers the fresh lookup gives', async () => {
    const s = await connectedCaller('audio', { iceServersFresh: vi.fn(async () => RELAY_SERVERS) });
    expect(s.deps.iceServersFresh).toHaveBeenCalledTimes(1);
    expect(s.pc().config).toEqual({ iceServers: RELAY_SERVERS });
  });

  it('a caller built with the fallback restarts ICE with renewed servers and offers again', async () => {
    const s = await answeredCaller();
    s.renewServers();
    await settle();
    expect(s.pc().config.iceServers).toEqual(RELAY_SERVERS);
    expect(s.pc().restarts).toBe(1);
    expect(s.pc().createOffer).toHaveBeenLastCalledWith({ iceRestart: true });
    expect(sdpTypes(s)).toEqual(['offer', 'offer']);
  });

  it('renewed servers that come before the answer wait for it before offering again', async () => {
    const s = await connectedCaller();
    s.renewServers();
    await settle();
    expect(s.pc().restarts).toBe(1);
    expect(s.api.signal).toHaveBeenCalledTimes(1);
    s.session.handleEvent(signal({ sdp: { type: 'answer', sdp: 'answer-sdp' } }));
    await settle();
    expect(sdpTypes(s)).toEqual(['offer', 'offer']);
  });

  it('a callee takes the renewed servers and answers the restarting offer', async () => {
    const s = await connectedCallee();
    s.renewServers();
    expect([s.pc().config.iceServers, s.pc().restarts]).toEqual([RELAY_SERVERS, 1]);
    s.session.handleEvent(signal({ sdp: { type: 'offer', sdp: 'restart-sdp' } }, 'call9'));
    await settle();
    expect(s.pc().remoteDescription).toEqual({ type: 'offer', sdp: 'restart-sdp' });
    expect(sdpTypes(s)).toEqual(['answer', 'answer']);
  });

  it.each<[string, (pc: FakePeerConnection) => void, IceServer[]]>([
    ['a connection that is up already', (pc) => pc.become('connected'), RELAY_SERVERS],
    ['servers it already has', () => {}, FALLBACK_SERVERS],
  ])('leaves alone %s', async (_name, act, servers) => {
    const s = await answeredCaller();
    act(s.pc());
    s.renewServers(servers);
    await settle();
    expect([s.pc().setConfiguration.mock.calls.length, s.pc().restarts, s.api.signal.mock.calls.length]).toEqual([0, 0, 1]);
  });

  it('stops listening for renewed servers once the call ends', async () => {
    const s = await answeredCaller();
    expect(s.serverListeners.size).toBe(1);
    s.session.hangup();
    expect(s.serverListeners.size).toBe(0);
  });
});
