// Stand-ins for peer connections, media tracks and streams, the room endpoints and the media
// devices, for the discussion session's tests (jsdom has no WebRTC).

import { vi } from 'vitest';
import type { Discussion, DiscussionMessage, UserRef } from '../../messaging/api/records';
import type { NativeShare } from '../screenShare';

export { deferred } from '../../deferred.test-support';
import type { DiscussionApi, SessionDeps } from './session';

let nextTrackId = 1;

export class FakeTrack extends EventTarget {
  readonly id = `track-${nextTrackId++}`;
  enabled = true;
  readyState: MediaStreamTrackState = 'live';
  constructor(readonly kind: 'audio' | 'video') {
    super();
  }
  stop(): void {
    this.readyState = 'ended';
  }
  fire(type: 'mute' | 'unmute' | 'ended'): void {
    if (type === 'ended') this.readyState = 'ended';
    this.dispatchEvent(new Event(type));
  }
}

export class FakeStream {
  private readonly tracks: FakeTrack[];
  constructor(tracks: FakeTrack[] = []) {
    this.tracks = [...tracks];
  }
  getTracks(): FakeTrack[] {
    return [...this.tracks];
  }
  getAudioTracks(): FakeTrack[] {
    return this.tracks.filter((track) => track.kind === 'audio');
  }
  getVideoTracks(): FakeTrack[] {
    return this.tracks.filter((track) => track.kind === 'video');
  }
  getTrackById(id: string): FakeTrack | null {
    return this.tracks.find((track) => track.id === id) ?? null;
  }
  addTrack(track: FakeTrack): void {
    this.tracks.push(track);
  }
  removeTrack(track: FakeTrack): void {
    const index = this.tracks.indexOf(track);
    if (index >= 0) this.tracks.splice(index, 1);
  }
}

export class FakeSender {
  constructor(public track: FakeTrack | null) {}
  replaceTrack(track: FakeTrack | null): Promise<void> {
    this.track = track;
    return Promise.resolve();
  }
}

export class FakeTransceiver {
  readonly sender: FakeSender;
  direction: RTCRtpTransceiverDirection;
  constructor(
    readonly kind: string,
    track: FakeTrack | null,
    readonly init: RTCRtpTransceiverInit | undefined,
  ) {
    this.sender = new FakeSender(track);
    this.direction = init?.direction ?? 'recvonly';
  }
}

function description(type: RTCSdpType): RTCSessionDescription {
  const init = { type, sdp: `${type}-sdp` };
  return { ...init, toJSON: () => init } as RTCSessionDescription;
}

export class FakePeerConnection extends EventTarget {
  readonly transceivers: FakeTransceiver[] = [];
  readonly candidates: RTCIceCandidateInit[] = [];
  signalingState: RTCSignalingState = 'stable';
  connectionState: RTCPeerConnectionState = 'new';
  localDescription: RTCSessionDescription | null = null;
  remoteDescription: RTCSessionDescriptionInit | null = null;
  closed = false;
  restarts = 0;
  onnegotiationneeded: (() => unknown) | null = null;
  onicecandidate: ((event: { candidate: { toJSON(): RTCIceCandidateInit } | null }) => void) | null = null;
  ontrack: ((event: { track: FakeTrack; transceiver: FakeTransceiver }) => void) | null = null;
  onconnectionstatechange: (() => void) | null = null;

  constructor(public config: RTCConfiguration) {
    super();
  }

  getConfiguration(): RTCConfiguration {
    return this.config;
  }

  setConfiguration(config: RTCConfiguration): void {
    this.config = config;
  }

  addTransceiver(trackOrKind: FakeTrack | string, init?: RTCRtpTransceiverInit): FakeTransceiver {
    const track = typeof trackOrKind === 'string' ? null : trackOrKind;
    const transceiver = new FakeTransceiver(track ? track.kind : (trackOrKind as string), track, init);
    this.transceivers.push(transceiver);
    return transceiver;
  }

  getTransceivers(): FakeTransceiver[] {
    return [...this.transceivers];
  }

  setLocalDescription(): Promise<void> {
    if (this.signalingState === 'have-remote-offer') {
      this.localDescription = description('answer');
      this.signalingState = 'stable';
    } else {
      this.localDescription = description('offer');
      this.signalingState = 'have-local-offer';
    }
    return Promise.resolve();
  }

  setRemoteDescription(init: RTCSessionDescriptionInit): Promise<void> {
    this.remoteDescription = init;
    this.signalingState = init.type === 'offer' ? 'have-remote-offer' : 'stable';
    return Promise.resolve();
  }

  addIceCandidate(candidate: RTCIceCandidateInit): Promise<void> {
    if (!this.remoteDescription) return Promise.reject(new Error('no remote description'));
    this.candidates.push(candidate);
    return Promise.resolve();
  }

  restartIce(): void {
    this.restarts += 1;
  }

  close(): void {
    this.closed = true;
  }

  /** A track from the peer on the transceiver at `index`. */
  receive(index: number, kind: 'audio' | 'video'): FakeTrack {
    const track = new FakeTrack(kind);
    this.ontrack?.({ track, transceiver: this.transceivers[index]! });
    return track;
  }

  /** Transceivers that the peer's offer brought, after ours. */
  addRemoteTriplet(): void {
    this.transceivers.push(new FakeTransceiver('audio', null, undefined));
    this.transceivers.push(new FakeTransceiver('video', null, undefined));
    this.transceivers.push(new FakeTransceiver('video', null, undefined));
  }

  setConnectionState(state: RTCPeerConnectionState): void {
    this.connectionState = state;
    this.onconnectionstatechange?.();
  }
}

export const HOST: UserRef = { id: 'u_chen', name: '陈浩然', avatarColor: '#14a9ff' };
export const GUEST: UserRef = { id: 'u_zhou', name: '周梦琪', avatarColor: '#04b49c' };

export function discussionOf(id: string, hostId = HOST.id): Discussion {
  return {
    id,
    title: `房间 ${id}`,
    type: 'chat',
    visibility: 'public',
    status: 'live',
    host: { id: hostId, name: '主持人' },
    hostId,
    liveCount: 2,
    code: '123456',
    createdAt: '2026-12-16T07:00:00Z',
  };
}

export function chatMessage(id: string, text = `消息 ${id}`): DiscussionMessage {
  return { id, senderId: HOST.id, text, createdAt: '2026-12-16T07:01:00Z' };
}

export function fakeApi(participants: UserRef[] = [HOST]) {
  return {
    apiJoinDiscussion: vi.fn(async (id: string) => ({ discussion: discussionOf(id), participants: [...participants] })),
    apiLeaveDiscussion: vi.fn(async () => null),
    apiEndDiscussion: vi.fn(async () => null),
    apiInviteToDiscussion: vi.fn(async () => null),
    apiSendDiscussionSignal: vi.fn(async (_id: string, _to: string, _data: unknown) => null),
    apiSendDiscussionMessage: vi.fn(async (_id: string, text: string) => ({ message: { ...chatMessage('m-sent'), text } })),
    apiGetDiscussionMessages: vi.fn(async () => ({ messages: [chatMessage('m1')] })),
  };
}

export type FakeApi = ReturnType<typeof fakeApi>;

export const CONNECT_DEADLINE_MS = 30_000;
export const FALLBACK_SERVERS: RTCIceServer[] = [{ urls: ['stun:127.0.0.1:3478'] }];
export const RELAY_SERVERS: RTCIceServer[] = [{ urls: ['turn:127.0.0.1:3478'], username: 'u', credential: 'c' }];

export interface FakeWorld {
  deps: SessionDeps;
  iceServersFresh: ReturnType<typeof vi.fn>;
  refreshIceServers: ReturnType<typeof vi.fn>;
  /** Renewed credentials arrive. */
  renewServers(servers?: RTCIceServer[]): void;
  api: FakeApi;
  connections: FakePeerConnection[];
  /** The last track each kind of request produced. */
  tracks: FakeTrack[];
  getUserMedia: ReturnType<typeof vi.fn>;
  getDisplayMedia: ReturnType<typeof vi.fn>;
  startNativeScreenShare: ReturnType<typeof vi.fn>;
  hostCaptureRefusal: ReturnType<typeof vi.fn>;
  openShareOverlay: ReturnType<typeof vi.fn>;
  closeShareOverlay: ReturnType<typeof vi.fn>;
  showDiscussion: ReturnType<typeof vi.fn>;
  setNative(supported: boolean): void;
}

export function fakeWorld(options: { meId?: string | null; participants?: UserRef[] } = {}): FakeWorld {
  const connections: FakePeerConnection[] = [];
  const tracks: FakeTrack[] = [];
  const api = fakeApi(options.participants);
  let native = false;
  const getUserMedia = vi.fn(async (constraints: MediaStreamConstraints) => {
    const track = new FakeTrack(constraints.audio ? 'audio' : 'video');
    tracks.push(track);
    return new FakeStream([track]);
  });
  const getDisplayMedia = vi.fn(async () => {
    const track = new FakeTrack('video');
    tracks.push(track);
    return new FakeStream([track]);
  });
  const startNativeScreenShare = vi.fn(async (): Promise<NativeShare & { end(): void }> => {
    const track = new FakeTrack('video');
    const selfView = new FakeTrack('video');
    tracks.push(track);
    let end = () => undefined as void;
    const ended = new Promise<void>((resolve) => (end = resolve));
    const stop = vi.fn(() => {
      track.stop();
      selfView.stop();
    });
    return { track: track as unknown as MediaStreamTrack, selfView: selfView as unknown as MediaStreamTrack, stop, ended, end };
  });
  const hostCaptureRefusal = vi.fn(async (): Promise<string | null> => null);
  const openShareOverlay = vi.fn();
  const closeShareOverlay = vi.fn();
  const showDiscussion = vi.fn();
  const meId = options.meId === undefined ? 'u_lin' : options.meId;
  const serverListeners = new Set<(servers: RTCIceServer[]) => void>();
  const renewServers = (servers = RELAY_SERVERS) => serverListeners.forEach((listener) => listener(servers));
  const iceServersFresh = vi.fn(async () => FALLBACK_SERVERS);
  const refreshIceServers = vi.fn(async () => {
    renewServers();
    return RELAY_SERVERS;
  });
  const deps = {
    api: api as unknown as DiscussionApi,
    media: { getUserMedia, getDisplayMedia },
    share: {
      nativeCaptureSupported: () => native,
      hostCaptureRefusal,
      startNativeScreenShare,
      openShareOverlay,
      closeShareOverlay,
    },
    newPeerConnection: (config: RTCConfiguration) => {
      const pc = new FakePeerConnection(config);
      connections.push(pc);
      return pc;
    },
    newStream: (streamTracks: MediaStreamTrack[]) => new FakeStream(streamTracks as unknown as FakeTrack[]),
    iceServersNow: () => FALLBACK_SERVERS,
    iceServersFresh,
    refreshIceServers,
    onIceServersChanged: (listener: (servers: RTCIceServer[]) => void) => {
      serverListeners.add(listener);
      return () => serverListeners.delete(listener);
    },
    connectDeadlineMs: CONNECT_DEADLINE_MS,
    logSelectedCandidatePair: vi.fn(),
    meId: () => meId,
    showDiscussion,
  } as unknown as SessionDeps;
  return {
    deps,
    iceServersFresh,
    refreshIceServers,
    renewServers,
    api,
    connections,
    tracks,
    getUserMedia,
    getDisplayMedia,
    startNativeScreenShare,
    hostCaptureRefusal,
    openShareOverlay,
    closeShareOverlay,
    showDiscussion,
    setNative: (supported) => {
      native = supported;
    },
  };
}

/** Lets every pending promise callback run. */
export async function settle(): Promise<void> {
  for (let round = 0; round < 10; round += 1) await Promise.resolve();
}
