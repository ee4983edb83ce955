// Stand-ins for the browser's media and peer connection, recording what the call session did.

import { vi } from 'vitest';
import type { CallApi, CallSessionDeps } from './callSession';
import type { CallPeer } from './callRules';
import type { IceServer } from './iceServers';
export { deferred, type Deferred } from '../deferred.test-support';

export class FakeTrack {
  enabled = true;
  readonly stop = vi.fn();
  constructor(readonly kind: 'audio' | 'video') {}
}

export class FakeStream {
  constructor(readonly tracks: FakeTrack[]) {}
  getTracks = () => [...this.tracks];
  getAudioTracks = () => this.tracks.filter((track) => track.kind === 'audio');
  getVideoTracks = () => this.tracks.filter((track) => track.kind === 'video');
  addTrack = (track: FakeTrack) => this.tracks.push(track);
}

export class FakePeerConnection extends EventTarget {
  connectionState = 'new';
  signalingState: RTCSignalingState = 'stable';
  restarts = 0;
  remoteDescription: RTCSessionDescriptionInit | null = null;
  localDescription: RTCSessionDescriptionInit | null = null;
  onconnectionstatechange: (() => void) | null = null;
  onicecandidate: ((event: { candidate: { toJSON(): RTCIceCandidateInit } | null }) => void) | null = null;
  ontrack: ((event: { track: FakeTrack; streams: FakeStream[] }) => void) | null = null;
  readonly added: RTCIceCandidateInit[] = [];
  readonly senders: Array<{ track: FakeTrack; params: { encodings: Array<{ maxBitrate?: number }> } }> = [];
  stats: Map<string, unknown> = new Map();
  closed = false;
  failNext: 'createOffer' | 'setRemoteDescription' | null = null;

  constructor(public config: RTCConfiguration) {
    super();
  }
  getConfiguration = () => this.config;
  setConfiguration = vi.fn((config: RTCConfiguration) => {
    this.config = config;
  });
  restartIce = vi.fn(() => {
    this.restarts += 1;
  });
  addTrack(track: FakeTrack) {
    const sender = {
      track,
      params: { encodings: [] as Array<{ maxBitrate?: number }> },
      getParameters() {
        return this.params;
      },
      async setParameters(params: { encodings: Array<{ maxBitrate?: number }> }) {
        this.params = params;
      },
    };
    this.senders.push(sender);
    return sender;
  }
  createOffer = vi.fn(async (_options?: RTCOfferOptions) => {
    if (this.failNext === 'createOffer') throw new Error('no offer');
    return { type: 'offer' as const, sdp: 'offer-sdp' };
  });
  createAnswer = vi.fn(async () => ({ type: 'answer' as const, sdp: 'answer-sdp' }));
  setLocalDescription = vi.fn(async (description: RTCSessionDescriptionInit) => {
    this.localDescription = description;
    this.signalingState = description.type === 'offer' ? 'have-local-offer' : 'stable';
  });
  setRemoteDescription = vi.fn(async (description: RTCSessionDescriptionInit) => {
    if (this.failNext === 'setRemoteDescription') throw new Error('bad sdp');
    this.remoteDescription = description;
    this.signalingState = description.type === 'offer' ? 'have-remote-offer' : 'stable';
  });
  addIceCandidate = vi.fn(async (candidate: RTCIceCandidateInit) => {
    this.added.push(candidate);
  });
  getStats = async () => this.stats;
  close = vi.fn(() => {
    this.closed = true;
  });
  become(state: string) {
    this.connectionState = state;
    this.onconnectionstatechange?.();
    this.dispatchEvent(new Event('connectionstatechange'));
  }
  emitCandidate(candidate: RTCIceCandidateInit) {
    this.onicecandidate?.({ candidate: { toJSON: () => candidate } });
  }
}

export const CONNECT_DEADLINE_MS = 30_000;
export const FALLBACK_SERVERS: IceServer[] = [{ urls: ['stun:stun.test:19302'] }];
export const RELAY_SERVERS: IceServer[] = [{ urls: ['turn:relay.test:3478'], username: 'u', credential: 'c' }];

export const CHEN: CallPeer = { id: 'u_chen', name: '陈浩然', avatarColor: '#00b96b', online: true };

export function fakeCallDeps(over: Partial<CallSessionDeps> = {}) {
  const connections: FakePeerConnection[] = [];
  const streams: FakeStream[] = [];
  const serverListeners = new Set<(servers: IceServer[]) => void>();
  const api = {
    startCall: vi.fn<CallApi['startCall']>(async () => ({ call: { id: 'call1', calleeId: 'u_chen' } })),
    accept: vi.fn<CallApi['accept']>(async () => ({ ok: true })),
    decline: vi.fn<CallApi['decline']>(async () => ({ ok: true })),
    hangup: vi.fn<CallApi['hangup']>(async () => ({ ok: true })),
    signal: vi.fn<CallApi['signal']>(async () => ({ ok: true })),
  };
  const deps: CallSessionDeps = {
    api,
    knownUser: (id) => (id === CHEN.id ? CHEN : null),
    userView: (id) => (id === CHEN.id ? CHEN : { id, name: '未知用户', avatarColor: '#646a73' }),
    getUserMedia: vi.fn(async (constraints: MediaStreamConstraints) => {
      const stream = new FakeStream(constraints.video ? [new FakeTrack('audio'), new FakeTrack('video')] : [new FakeTrack('audio')]);
      streams.push(stream);
      return stream as unknown as MediaStream;
    }),
    createPeerConnection: (config) => {
      const pc = new FakePeerConnection(config);
      connections.push(pc);
      return pc as unknown as RTCPeerConnection;
    },
    iceServersFresh: vi.fn(async () => FALLBACK_SERVERS),
    onIceServersChanged: (listener) => {
      serverListeners.add(listener);
      return () => serverListeners.delete(listener);
    },
    connectDeadlineMs: CONNECT_DEADLINE_MS,
    newStream: (tracks) => new FakeStream(tracks as unknown as FakeTrack[]) as unknown as MediaStream,
    ...over,
  };
  /** Renewed credentials arrive. */
  const renewServers = (servers: IceServer[] = RELAY_SERVERS) => serverListeners.forEach((listener) => listener(servers));
  return { deps, api, connections, streams, renewServers, serverListeners };
}
