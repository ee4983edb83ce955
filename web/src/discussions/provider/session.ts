// One user's presence in discussion rooms: joining, leaving and ending through the messaging
// server, the live events of the held room, the room chat and the per-person state broadcast.
// The held room id is what every asynchronous step compares after its wait.

import type * as messagingApi from '../../messaging/api';
import type { DiscussionSignal, UserRef } from '../../messaging/api/records';
import type { WsEvent } from '../../messaging/events';
import { LocalMedia, type MediaAccess, type ShareAccess } from './localMedia';
import { Mesh } from './mesh';
import { RoomViewStore, type RoomView } from './roomView';
import {
  cameraAllowed,
  mergedPeerState,
  obeysMuteRequest,
  participantsAfterReply,
  signalAction,
  type MembershipChanges,
  uniqueMessages,
  withMessage,
  withoutParticipant,
  withParticipant,
} from './rules';

/** The room endpoints the session calls. */
export type DiscussionApi = Pick<
  typeof messagingApi,
  | 'apiJoinDiscussion'
  | 'apiLeaveDiscussion'
  | 'apiEndDiscussion'
  | 'apiInviteToDiscussion'
  | 'apiSendDiscussionSignal'
  | 'apiSendDiscussionMessage'
  | 'apiGetDiscussionMessages'
>;

export interface SessionDeps {
  api: DiscussionApi;
  media: MediaAccess;
  share: ShareAccess;
  newPeerConnection(config: RTCConfiguration): RTCPeerConnection;
  newStream(tracks: MediaStreamTrack[]): MediaStream;
  iceServersNow(): RTCIceServer[];
  /** The servers to build the room's first connections with; waits a short while for lapsed
   *  credentials. Never fails. */
  iceServersFresh(): Promise<RTCIceServer[]>;
  refreshIceServers(): Promise<RTCIceServer[]>;
  onIceServersChanged(listener: (servers: RTCIceServer[]) => void): () => void;
  connectDeadlineMs: number;
  logSelectedCandidatePair(pc: RTCPeerConnection, tag: string): void;
  meId(): string | null;
  /** Shows the discussion module. */
  showDiscussion(): void;
}

function errorText(error: unknown): unknown {
  return error instanceof Error ? error.message : error;
}

export class DiscussionSession {
  readonly store = new RoomViewStore();
  private readonly mesh: Mesh;
  private readonly media: LocalMedia;
  private roomId: string | null = null;
  /** The host of the room the join reply gave; only they may mute others. */
  private hostId: string | undefined;
  /**
   * While the held room's join reply is awaited: who came and went meanwhile, the last word for
   * each, in the order they came. The server announces a newcomer before it answers the newcomer,
   * so these can overtake the reply; null once the reply is in.
   */
  private changesWhileJoining: Map<string, UserRef | null> | null = null;
  // The broadcast reads these; they change together with the shown flags.
  private micOn = false;
  private hand = false;
  private readonly signalsInFlight = new Map<string, Promise<void>>();

  constructor(private readonly deps: SessionDeps) {
    this.mesh = new Mesh(
      {
        newPeerConnection: deps.newPeerConnection,
        iceServersNow: deps.iceServersNow,
        refreshIceServers: deps.refreshIceServers,
        onIceServersChanged: deps.onIceServersChanged,
        connectDeadlineMs: deps.connectDeadlineMs,
        logSelectedCandidatePair: deps.logSelectedCandidatePair,
        newStream: deps.newStream,
        meId: deps.meId,
        localTracks: () => ({ mic: this.media.mic, cam: this.media.cam, screen: this.media.screen }),
        sendSignal: (to, data) => this.sendSignal(to, data),
        inRoom: () => this.roomId !== null,
      },
      this.store,
    );
    this.media = new LocalMedia({
      media: deps.media,
      share: deps.share,
      newStream: deps.newStream,
      mesh: this.mesh,
      store: this.store,
      roomId: () => this.roomId,
      camAllowed: () => this.camAllowed(),
      setMicOn: (on) => {
        this.micOn = on;
        this.store.update({ micOn: on });
      },
      broadcastState: () => this.broadcastState(),
    });
  }

  view(): RoomView {
    return this.store.current();
  }

  camAllowed(): boolean {
    return cameraAllowed(this.view().participants.length);
  }

  /**
   * Posts to one peer go one after another: parallel requests could reach the server out of
   * order, and a candidate or an answer ahead of its offer breaks the negotiation.
   */
  private sendSignal(to: string, data: DiscussionSignal): void {
    const roomId = this.roomId;
    if (roomId === null) return;
    const previous = this.signalsInFlight.get(to) ?? Promise.resolve();
    const next = previous.then(async () => {
      if (this.roomId !== roomId) return;
      await this.deps.api.apiSendDiscussionSignal(roomId, to, data).catch(() => undefined);
    });
    this.signalsInFlight.set(to, next);
    void next.then(() => {
      if (this.signalsInFlight.get(to) === next) this.signalsInFlight.delete(to);
    });
  }

  private appState(): DiscussionSignal {
    return { app: { hand: this.hand, micOn: this.micOn } };
  }

  private broadcastState(): void {
    for (const peerId of this.mesh.peerIds()) this.sendSignal(peerId, this.appState());
  }

  async join(discussionId: string): Promise<void> {
    if (this.roomId === discussionId) {
      this.deps.showDiscussion();
      return;
    }
    if (this.roomId !== null) {
      this.deps.api.apiLeaveDiscussion(this.roomId).catch(() => undefined);
      this.tearDown();
    }
    this.roomId = discussionId;
    this.hostId = undefined;
    this.changesWhileJoining = new Map();
    this.store.update({ joining: true });
    this.deps.showDiscussion();
    // Lapsed relay credentials are renewed while the microphone and the join are awaited.
    const fresh = this.deps.iceServersFresh();
    try {
      await this.media.acquireMic();
      const [reply, iceServers] = await Promise.all([this.deps.api.apiJoinDiscussion(discussionId), fresh]);
      if (this.roomId !== discussionId) return;
      this.hostId = reply.discussion.hostId;
      const changes: MembershipChanges = this.changesWhileJoining ?? new Map();
      this.changesWhileJoining = null;
      const participants = participantsAfterReply(reply.participants, changes);
      this.store.update({ room: reply.discussion, participants });
      this.forgetOutsiders();
      for (const person of participants) this.mesh.ensure(person.id, iceServers);
      this.broadcastState();
      this.enforceCameraLimit();
      const chat = await this.deps.api.apiGetDiscussionMessages(discussionId);
      if (this.roomId === discussionId) this.store.update({ messages: uniqueMessages(chat.messages) });
    } catch (error) {
      if (this.roomId === discussionId) this.resetRoom();
      console.error('加入讨论失败:', errorText(error));
    } finally {
      // A join overtaken by another leaves the flag to that one.
      if (this.roomId === discussionId || this.roomId === null) this.store.update({ joining: false });
    }
  }

  async leave(): Promise<void> {
    await this.closeRoom((roomId) => this.deps.api.apiLeaveDiscussion(roomId));
  }

  async endRoom(): Promise<void> {
    await this.closeRoom((roomId) => this.deps.api.apiEndDiscussion(roomId));
  }

  /** Tells the server first, then leaves at once instead of waiting on its reply. */
  private async closeRoom(tellServer: (roomId: string) => Promise<unknown>): Promise<void> {
    const roomId = this.roomId;
    if (roomId === null) return;
    const told = tellServer(roomId).catch(() => undefined);
    this.resetRoom();
    await told;
  }

  toggleMic(): Promise<void> {
    return this.media.toggleMic();
  }

  async toggleCamera(): Promise<void> {
    await this.media.toggleCamera();
  }

  toggleScreen(): Promise<void> {
    return this.media.toggleScreen();
  }

  shareSource(sourceId: string): Promise<void> {
    return this.media.shareSource(sourceId);
  }

  closePicker(): void {
    this.store.update({ pickerOpen: false });
  }

  stopShare(): void {
    this.media.stopShare();
  }

  toggleHand(): void {
    this.hand = !this.hand;
    this.store.update({ hand: this.hand });
    this.broadcastState();
  }

  muteParticipant(peerId: string): void {
    this.sendSignal(peerId, { app: { muteRequest: true } });
  }

  async sendMessage(text: string): Promise<void> {
    const body = text.trim();
    const roomId = this.roomId;
    if (roomId === null || body === '') return;
    try {
      const { message } = await this.deps.api.apiSendDiscussionMessage(roomId, body);
      if (this.roomId === roomId) this.store.update({ messages: withMessage(this.view().messages, message) });
    } catch (error) {
      // The chat that took the text keeps it; a post of a room already left has nowhere to go.
      if (this.roomId === roomId) throw error;
    }
  }

  async invite(userIds: string[]): Promise<void> {
    const roomId = this.roomId;
    if (roomId === null || userIds.length === 0) return;
    await this.deps.api.apiInviteToDiscussion(roomId, userIds);
  }

  dismissInvitation(): void {
    this.store.update({ invitation: null });
  }

  acceptInvitation(): Promise<void> {
    const invitation = this.view().invitation;
    this.store.update({ invitation: null });
    return invitation ? this.join(invitation.discussion.id) : Promise.resolve();
  }

  readonly handleEvent = (event: WsEvent): void => {
    if (event.type === 'connection') {
      if (!event.online && this.roomId !== null) this.resetRoom();
      return;
    }
    if (event.type === 'discussion.invite') {
      if (event.discussion.id !== this.roomId) this.store.update({ invitation: { discussion: event.discussion, from: event.from } });
      return;
    }
    if (!event.type.startsWith('discussion.') || !('discussionId' in event) || event.discussionId !== this.roomId) return;
    switch (event.type) {
      case 'discussion.member-joined':
        this.memberJoined(event.user);
        break;
      case 'discussion.member-left':
        this.memberLeft(event.userId);
        break;
      case 'discussion.signal':
        void this.handleSignal(event.from, event.data);
        break;
      case 'discussion.message':
        this.store.update({ messages: withMessage(this.view().messages, event.message) });
        break;
      case 'discussion.ended':
        this.resetRoom();
        break;
    }
  };

  /** Before the join reply the shown list is still the previous room's; the reply merges the change in. */
  private noteWhileJoining(userId: string, user: UserRef | null): boolean {
    const changes = this.changesWhileJoining;
    if (!changes) return false;
    // Deleted first, so that one who went and came back counts as coming last.
    changes.delete(userId);
    changes.set(userId, user);
    return true;
  }

  private memberJoined(user: UserRef): void {
    this.mesh.ensure(user.id);
    this.sendSignal(user.id, this.appState());
    if (this.noteWhileJoining(user.id, user)) return;
    this.store.update({ participants: withParticipant(this.view().participants, user) });
    this.enforceCameraLimit();
  }

  private memberLeft(userId: string): void {
    this.dropPeer(userId);
    if (this.noteWhileJoining(userId, null)) return;
    this.store.update({ participants: withoutParticipant(this.view().participants, userId) });
  }

  /**
   * Until the join reply names the room's people, their signals may come first and are taken,
   * except from one who left meanwhile; after it, a signal from anyone not in the room (one who
   * left, late) would open a connection for nobody.
   */
  private hears(peerId: string): boolean {
    if (this.roomId === null) return false;
    if (this.changesWhileJoining) return this.changesWhileJoining.get(peerId) !== null;
    return this.view().participants.some((person) => person.id === peerId);
  }

  /** Drops what early signals left for people neither the join reply nor a later arrival names. */
  private forgetOutsiders(): void {
    const senders = new Set([...this.mesh.peerIds(), ...this.view().peerStates.keys()]);
    for (const peerId of senders) if (!this.hears(peerId)) this.dropPeer(peerId);
  }

  async handleSignal(from: string, data: unknown): Promise<void> {
    if (!this.hears(from)) return;
    const action = signalAction(data);
    switch (action.kind) {
      case 'mute-request':
        if (obeysMuteRequest(this.hostId, from) && this.media.muteMic()) this.broadcastState();
        return;
      case 'app-state': {
        const peerStates = new Map(this.view().peerStates);
        peerStates.set(from, mergedPeerState(peerStates.get(from), action.app));
        this.store.update({ peerStates });
        return;
      }
      case 'description':
        await this.mesh.negotiate(from, { description: action.description });
        return;
      case 'candidate':
        await this.mesh.negotiate(from, { candidate: action.candidate });
        return;
      case 'none':
        this.mesh.ensure(from);
    }
  }

  /** A fifth person in the room switches the camera off. */
  private enforceCameraLimit(): void {
    if (!this.camAllowed() && this.media.cam) this.media.stopCamera();
  }

  private dropPeer(peerId: string): void {
    this.mesh.drop(peerId);
    const peerStates = new Map(this.view().peerStates);
    peerStates.delete(peerId);
    this.store.update({ peerStates });
  }

  private tearDown(): void {
    this.mesh.closeAll();
    this.media.releaseAll();
    this.hand = false;
    this.store.update({ peerStates: new Map(), hand: false });
  }

  private resetRoom(): void {
    this.roomId = null;
    this.hostId = undefined;
    this.changesWhileJoining = null;
    this.tearDown();
    this.store.update({ room: null, participants: [], messages: [], joining: false });
  }

  /** Unmounting: the media go, the server is not told. */
  dispose(): void {
    this.roomId = null;
    this.hostId = undefined;
    this.changesWhileJoining = null;
    this.tearDown();
  }
}
