// One signed-in user's calls: at most one at a time, signalled through the messaging server and
// carried peer to peer. Every step that waits checks afterwards that its call is still the
// current one, so a late result of a replaced call is dropped and what it opened is closed.

import { ApiError, type CallKind, type CallSignal, type StartedCall, type UserRef } from '../messaging/api';
import { UNKNOWN_USER_COLOR } from '../messaging/store';
import type { WsEvent } from '../messaging/events';
import { logSelectedCandidatePair } from './candidatePair';
import {
  CALL_TEXTS,
  CALL_TOAST_MS,
  callEndText,
  callViewReducer,
  ELAPSED_TICK_MS,
  INITIAL_CALL_VIEW,
  mediaFailureText,
  VIDEO_MAX_BITRATE,
  type ActiveCall,
  type CallPeer,
  type CallView,
  type CallViewAction,
} from './callRules';
import { ConnectDeadline } from './connectDeadline';
import { restartIceWith } from './iceRenewal';
import type { IceServer } from './iceServers';
import { capSenderBitrate } from './senderBitrate';
import { offerOrAnswerOf, candidateOf } from './signals';

export interface CallApi {
  startCall(conversationId: string, kind: CallKind): Promise<{ call: StartedCall }>;
  accept(callId: string): Promise<unknown>;
  decline(callId: string): Promise<unknown>;
  /** `failed`: the media never connected; the server ends the call as failed for both sides. */
  hangup(callId: string, reason?: 'failed'): Promise<unknown>;
  signal(callId: string, data: CallSignal): Promise<unknown>;
}

export interface CallSessionDeps {
  api: CallApi;
  /** The store's view of a user, or null when the store does not know them. */
  knownUser(userId: string): CallPeer | null;
  /** The store's view of a user, a placeholder one for a stranger. */
  userView(userId: string): CallPeer;
  getUserMedia(constraints: MediaStreamConstraints): Promise<MediaStream>;
  createPeerConnection(config: RTCConfiguration): RTCPeerConnection;
  /** The servers to build a connection with; waits a short while for lapsed credentials. */
  iceServersFresh(): Promise<IceServer[]>;
  /** Called when renewed credentials arrive; returns the unsubscribe. */
  onIceServersChanged(listener: (servers: IceServer[]) => void): () => void;
  /** How long after the answer the media connection may take to come up. */
  connectDeadlineMs: number;
  /** A stream for a remote track that arrived without one. */
  newStream(tracks: MediaStreamTrack[]): MediaStream;
}

export type MediaSlot = 'audio' | 'remoteVideo' | 'localVideo';

function stopTracks(stream: MediaStream | null): void {
  stream?.getTracks().forEach((track) => track.stop());
}

function ignore(promise: Promise<unknown>): void {
  promise.catch(() => {});
}

export class CallSession {
  private view: CallView = INITIAL_CALL_VIEW;
  private readonly listeners = new Set<() => void>();
  private active: ActiveCall | null = null;
  /** A start request in flight; a second press meanwhile places no second call. */
  private placing = false;
  private mounted = true;

  private pc: RTCPeerConnection | null = null;
  private pcWatchers: Array<() => void> = [];
  private localStream: MediaStream | null = null;
  private remoteStream: MediaStream | null = null;
  private pendingCandidates: RTCIceCandidateInit[] = [];
  private negotiationStarted = false;
  /** The callee has sent its answer: a later offer renegotiates (an ICE restart). */
  private answered = false;
  /** Renewed servers came while the caller's offer awaited its answer: offer again after it. */
  private reofferPending = false;
  private readonly elements = new Map<MediaSlot, HTMLMediaElement>();

  private toastTimer: ReturnType<typeof setTimeout> | null = null;
  private tickTimer: ReturnType<typeof setInterval> | null = null;

  private readonly connection: ConnectDeadline;

  constructor(private readonly deps: CallSessionDeps) {
    this.connection = new ConnectDeadline(deps.connectDeadlineMs);
  }

  // --- rendered state ---

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getView = (): CallView => this.view;

  private dispatch(action: CallViewAction): void {
    const before = this.view;
    this.view = callViewReducer(before, action);
    if (this.view === before) return;
    if (this.view.phase !== before.phase) this.syncTicker();
    if (this.view.toast && this.view.toast !== before.toast) this.restartToastTimer(this.view.toast.seq);
    this.listeners.forEach((listener) => listener());
  }

  private syncTicker(): void {
    if (this.view.phase === 'active') {
      this.tickTimer ??= setInterval(() => this.dispatch({ type: 'tick' }), ELAPSED_TICK_MS);
    } else if (this.tickTimer !== null) {
      clearInterval(this.tickTimer);
      this.tickTimer = null;
    }
  }

  private restartToastTimer(seq: number): void {
    if (this.toastTimer !== null) clearTimeout(this.toastTimer);
    this.toastTimer = setTimeout(() => {
      this.toastTimer = null;
      this.dispatch({ type: 'toastExpired', seq });
    }, CALL_TOAST_MS);
  }

  private isCurrent(call: ActiveCall): boolean {
    return this.active?.callId === call.callId;
  }

  // --- lifetime of the provider ---

  /** The provider is mounted (again, under development's double mounting). */
  mount(): void {
    this.mounted = true;
  }

  /** Sign-out: the call is dropped here without telling the server. */
  unmount(): void {
    this.mounted = false;
    this.active = null;
    this.teardown();
    if (this.toastTimer !== null) clearTimeout(this.toastTimer);
    this.toastTimer = null;
    if (this.tickTimer !== null) clearInterval(this.tickTimer);
    this.tickTimer = null;
    this.view = INITIAL_CALL_VIEW;
  }

  // --- actions ---

  readonly startCall = async (conversationId: string, peerId: string, kind: CallKind = 'audio'): Promise<void> => {
    if (this.active || this.placing) return;
    const peer = this.deps.userView(peerId);
    this.placing = true;
    let call: StartedCall;
    try {
      call = (await this.deps.api.startCall(conversationId, kind)).call;
    } catch (error) {
      if (this.mounted) this.dispatch({ type: 'toast', text: error instanceof ApiError ? error.message : CALL_TEXTS.startFailed });
      return;
    } finally {
      this.placing = false;
    }
    // An invitation that arrived meanwhile wins; a sign-out meanwhile leaves nobody to talk.
    if (this.active || !this.mounted) {
      ignore(this.deps.api.hangup(call.id));
      return;
    }
    this.active = { callId: call.id, conversationId, peerId: call.calleeId || peerId, role: 'caller', kind };
    this.dispatch({ type: 'ringing', phase: 'outgoing', peer, kind });
  };

  readonly accept = async (): Promise<void> => {
    const call = this.active;
    if (!call || call.role !== 'callee' || this.view.phase !== 'incoming') return;
    this.dispatch({ type: 'connected' });
    try {
      await this.deps.api.accept(call.callId);
    } catch (error) {
      if (this.isCurrent(call)) this.end(error instanceof ApiError ? error.message : CALL_TEXTS.ended);
    }
  };

  readonly decline = (): void => {
    const call = this.active;
    if (!call || call.role !== 'callee') return;
    ignore(this.deps.api.decline(call.callId));
    this.end(null);
  };

  readonly hangup = (): void => {
    const call = this.active;
    if (!call) return;
    ignore(this.deps.api.hangup(call.callId));
    this.end(this.view.phase === 'active' ? CALL_TEXTS.ended : CALL_TEXTS.canceled);
  };

  readonly toggleMute = (): void => {
    if (!this.localStream) return;
    const muted = !this.view.muted;
    this.localStream.getAudioTracks().forEach((track) => (track.enabled = !muted));
    this.dispatch({ type: 'muted', muted });
  };

  readonly toggleCamera = (): void => {
    if (!this.localStream) return;
    const cameraOff = !this.view.cameraOff;
    this.localStream.getVideoTracks().forEach((track) => (track.enabled = !cameraOff));
    this.dispatch({ type: 'cameraOff', cameraOff });
  };

  /** The call interface hands over its media elements as they mount (null when they go). */
  readonly setMediaElement = (slot: MediaSlot, element: HTMLMediaElement | null): void => {
    if (element) this.elements.set(slot, element);
    else this.elements.delete(slot);
    this.attachMedia();
  };

  // --- live events ---

  readonly handleEvent = (event: WsEvent): void => {
    switch (event.type) {
      case 'call.invite':
        this.onInvite(event.call, event.from);
        break;
      case 'call.accepted':
        this.onAccepted(event.callId);
        break;
      case 'call.signal':
        this.onSignal(event.callId, event.data);
        break;
      case 'call.ended':
        if (this.active && this.active.callId === event.callId) this.end(this.endTextFor(event.reason, this.active.role));
        break;
      case 'connection':
        if (!event.online && this.active) this.end(CALL_TEXTS.interrupted);
        break;
      default:
        break;
    }
  };

  private onInvite(invited: { id: string; conversationId: string; kind: string }, from: UserRef): void {
    // Busy here: the second caller hears nothing from this client.
    if (this.active) return;
    const kind: CallKind = invited.kind === 'video' ? 'video' : 'audio';
    this.active = { callId: invited.id, conversationId: invited.conversationId, peerId: from.id, role: 'callee', kind };
    const peer: CallPeer = this.deps.knownUser(from.id) ?? {
      id: from.id,
      name: from.name,
      avatarColor: from.avatarColor ?? UNKNOWN_USER_COLOR,
      online: from.online ?? false,
    };
    this.dispatch({ type: 'ringing', phase: 'incoming', peer, kind });
  }

  private onAccepted(callId: string): void {
    const call = this.active;
    if (!call || call.callId !== callId) return;
    this.dispatch({ type: 'connected' });
    if (call.role !== 'caller' || this.negotiationStarted) return;
    this.negotiationStarted = true;
    void this.makeOffer(call);
  }

  private onSignal(callId: string, data: unknown): void {
    const call = this.active;
    if (!call || call.callId !== callId) return;
    const description = offerOrAnswerOf(data);
    if (description?.type === 'offer') {
      if (call.role !== 'callee') return;
      if (this.negotiationStarted) {
        if (this.answered && this.pc) void this.reanswer(call, this.pc, description);
        return;
      }
      this.negotiationStarted = true;
      void this.answer(call, description);
      return;
    }
    if (description?.type === 'answer') {
      if (call.role === 'caller' && this.pc) void this.applyAnswer(call, this.pc, description);
      return;
    }
    const candidate = candidateOf(data);
    if (!candidate) return;
    if (this.pc?.remoteDescription) ignore(this.pc.addIceCandidate(candidate));
    else this.pendingCandidates.push(candidate);
  }

  // --- negotiation ---

  private async makeOffer(call: ActiveCall): Promise<void> {
    try {
      const pc = await this.openMedia(call);
      if (!pc) return;
      const offer = await pc.createOffer();
      await pc.setLocalDescription(offer);
      if (this.isCurrent(call)) ignore(this.deps.api.signal(call.callId, { sdp: { type: 'offer', sdp: offer.sdp ?? '' } }));
    } catch {
      if (this.isCurrent(call)) this.fail(CALL_TEXTS.interrupted);
    }
  }

  private async answer(call: ActiveCall, offer: RTCSessionDescriptionInit): Promise<void> {
    try {
      const pc = await this.openMedia(call);
      if (!pc) return;
      await pc.setRemoteDescription(offer);
      await this.addPendingCandidates(pc);
      const answer = await pc.createAnswer();
      await pc.setLocalDescription(answer);
      if (!this.isCurrent(call)) return;
      ignore(this.deps.api.signal(call.callId, { sdp: { type: 'answer', sdp: answer.sdp ?? '' } }));
      this.answered = true;
      this.startConnectDeadline(call, pc);
    } catch {
      if (this.isCurrent(call)) this.fail(CALL_TEXTS.interrupted);
    }
  }

  /** The caller restarted ICE with renewed servers; a refusal is left to the connect deadline. */
  private async reanswer(call: ActiveCall, pc: RTCPeerConnection, offer: RTCSessionDescriptionInit): Promise<void> {
    try {
      await pc.setRemoteDescription(offer);
      const answer = await pc.createAnswer();
      await pc.setLocalDescription(answer);
      if (this.isCurrent(call)) ignore(this.deps.api.signal(call.callId, { sdp: { type: 'answer', sdp: answer.sdp ?? '' } }));
    } catch {
      // The connection keeps its earlier negotiation.
    }
  }

  private async applyAnswer(call: ActiveCall, pc: RTCPeerConnection, answer: RTCSessionDescriptionInit): Promise<void> {
    try {
      await pc.setRemoteDescription(answer);
      await this.addPendingCandidates(pc);
    } catch {
      // A connection that refuses the answer never comes up, which the connect deadline ends.
    }
    if (!this.isCurrent(call)) return;
    this.startConnectDeadline(call, pc);
    if (this.reofferPending) {
      this.reofferPending = false;
      void this.reoffer(call, pc);
    }
  }

  /** The other side gave up on a media connection that never came up here either: both read the same. */
  private endTextFor(reason: unknown, role: ActiveCall['role']): string | null {
    if (reason === 'failed' && this.pc !== null && !this.connection.everUp) return CALL_TEXTS.connectFailed;
    return callEndText(reason, role);
  }

  private startConnectDeadline(call: ActiveCall, pc: RTCPeerConnection): void {
    this.connection.start(() => {
      if (this.isCurrent(call) && pc.connectionState !== 'connected') this.failToConnect();
    });
  }

  /**
   * Renewed credentials for a connection not yet up (it may have been built with the fallback
   * while they were being fetched): the caller offers again with an ICE restart, and the callee
   * gathers with them when that offer comes.
   */
  private takeFreshServers(call: ActiveCall, pc: RTCPeerConnection, servers: IceServer[]): void {
    if (!this.isCurrent(call) || this.connection.everUp || !restartIceWith(pc, servers)) return;
    if (call.role !== 'caller' || !pc.localDescription) return;
    if (pc.signalingState === 'stable') void this.reoffer(call, pc);
    else this.reofferPending = true;
  }

  private async reoffer(call: ActiveCall, pc: RTCPeerConnection): Promise<void> {
    try {
      const offer = await pc.createOffer({ iceRestart: true });
      await pc.setLocalDescription(offer);
      if (this.isCurrent(call)) ignore(this.deps.api.signal(call.callId, { sdp: { type: 'offer', sdp: offer.sdp ?? '' } }));
    } catch {
      // The connection keeps its earlier negotiation.
    }
  }

  /** In their order of arrival; the list is emptied first so none is added twice. */
  private async addPendingCandidates(pc: RTCPeerConnection): Promise<void> {
    const pending = this.pendingCandidates;
    this.pendingCandidates = [];
    for (const candidate of pending) {
      await pc.addIceCandidate(candidate).catch(() => {});
    }
  }

  /** Microphone (and camera), then the connection; null when the call is gone or failed. */
  private async openMedia(call: ActiveCall): Promise<RTCPeerConnection | null> {
    let stream: MediaStream;
    try {
      stream = await this.deps.getUserMedia({ audio: true, video: call.kind === 'video' });
    } catch {
      if (this.isCurrent(call)) this.fail(mediaFailureText(call.kind));
      return null;
    }
    if (!this.isCurrent(call)) {
      stopTracks(stream);
      return null;
    }
    this.localStream = stream;
    this.attachMedia();

    const iceServers = await this.deps.iceServersFresh();
    if (!this.isCurrent(call)) {
      stopTracks(stream);
      return null;
    }
    const pc = this.deps.createPeerConnection({ iceServers });
    this.pc = pc;
    this.pcWatchers.push(logSelectedCandidatePair(pc, 'call', () => this.downgradeToAudio(call)));
    this.pcWatchers.push(this.deps.onIceServersChanged((servers) => this.takeFreshServers(call, pc, servers)));
    pc.onconnectionstatechange = () => {
      if (!this.isCurrent(call)) return;
      if (pc.connectionState === 'connected') {
        this.connection.markUp();
      } else if (pc.connectionState === 'failed') {
        if (this.connection.everUp) this.fail(CALL_TEXTS.interrupted);
        else this.failToConnect();
      }
    };
    pc.onicecandidate = (event) => {
      if (event.candidate && this.isCurrent(call)) {
        ignore(this.deps.api.signal(call.callId, { candidate: event.candidate.toJSON() }));
      }
    };
    pc.ontrack = (event) => {
      const [first] = event.streams;
      if (first) this.remoteStream = first;
      else if (this.remoteStream) this.remoteStream.addTrack(event.track);
      else this.remoteStream = this.deps.newStream([event.track]);
      this.attachMedia();
    };
    for (const track of stream.getTracks()) {
      const sender = pc.addTrack(track, stream);
      if (track.kind === 'video') this.pcWatchers.push(capSenderBitrate(sender, pc, VIDEO_MAX_BITRATE));
    }
    return pc;
  }

  /** A relayed path cannot carry video well: go on as an audio call on the same connection. */
  private downgradeToAudio(call: ActiveCall): void {
    const current = this.active;
    if (!current || !this.isCurrent(call) || current.kind !== 'video') return;
    this.localStream?.getVideoTracks().forEach((track) => track.stop());
    const preview = this.elements.get('localVideo');
    if (preview) preview.srcObject = null;
    this.active = { ...current, kind: 'audio' };
    this.dispatch({ type: 'downgraded' });
  }

  /** Puts each stream on its element unless it is there already. */
  private attachMedia(): void {
    const video = this.active?.kind === 'video';
    this.attach('audio', this.remoteStream);
    if (video) {
      this.attach('remoteVideo', this.remoteStream);
      this.attach('localVideo', this.localStream);
    }
  }

  private attach(slot: MediaSlot, stream: MediaStream | null): void {
    const element = this.elements.get(slot);
    if (element && stream && element.srcObject !== stream) element.srcObject = stream;
  }

  // --- ending ---

  /** Hangs up on the server too; used when this side cannot go on. */
  private fail(text: string): void {
    const call = this.active;
    if (call) ignore(this.deps.api.hangup(call.callId));
    this.end(text);
  }

  /** The media never came up: the server records a failed call and tells the peer. */
  private failToConnect(): void {
    const call = this.active;
    if (call) ignore(this.deps.api.hangup(call.callId, 'failed'));
    this.end(CALL_TEXTS.connectFailed);
  }

  private end(text: string | null): void {
    this.active = null;
    this.teardown();
    this.dispatch({ type: 'ended', text });
  }

  private teardown(): void {
    this.pcWatchers.forEach((stop) => stop());
    this.pcWatchers = [];
    const pc = this.pc;
    this.pc = null;
    if (pc) {
      pc.onconnectionstatechange = null;
      pc.onicecandidate = null;
      pc.ontrack = null;
      pc.close();
    }
    stopTracks(this.localStream);
    this.localStream = null;
    this.remoteStream = null;
    this.elements.forEach((element) => (element.srcObject = null));
    this.pendingCandidates = [];
    this.negotiationStarted = false;
    this.answered = false;
    this.reofferPending = false;
    this.connection.reset();
  }
}
