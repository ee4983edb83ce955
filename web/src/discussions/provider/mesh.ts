// The full mesh: one MeshPeer per other participant, the streams they send us, and the signals
// that negotiate them, handled one after another per peer in the order they arrive.

import type { DiscussionSignal } from '../../messaging/api/records';
import {
  applyCandidate,
  applyDescription,
  closeMeshPeer,
  createMeshPeer,
  type LocalTracks,
  type MeshPeer,
} from './meshPeer';
import type { RoomViewStore } from './roomView';

export interface MeshDeps {
  newPeerConnection(config: RTCConfiguration): RTCPeerConnection;
  iceServersNow(): RTCIceServer[];
  refreshIceServers(): Promise<RTCIceServer[]>;
  onIceServersChanged(listener: (servers: RTCIceServer[]) => void): () => void;
  /** How long a member's connection may take to come up before it is retried, and again before
   *  it is shown as not connected. */
  connectDeadlineMs: number;
  logSelectedCandidatePair(pc: RTCPeerConnection, tag: string): void;
  newStream(tracks: MediaStreamTrack[]): MediaStream;
  meId(): string | null;
  localTracks(): LocalTracks;
  sendSignal(to: string, data: DiscussionSignal): void;
  inRoom(): boolean;
}

type SenderKind = 'audioSender' | 'camSender' | 'screenSender';

export class Mesh {
  private readonly peers = new Map<string, MeshPeer>();
  private readonly signalQueues = new Map<string, Promise<void>>();
  private readonly remoteCam = new Map<string, MediaStream>();
  private readonly remoteScreen = new Map<string, MediaStream>();
  private readonly unconnected = new Set<string>();

  constructor(
    private readonly deps: MeshDeps,
    private readonly store: RoomViewStore,
  ) {}

  peerIds(): string[] {
    return [...this.peers.keys()];
  }

  /** The peer's MeshPeer, created on its first appearance; without servers, with the cached ones. */
  ensure(peerId: string, iceServers?: RTCIceServer[]): MeshPeer {
    const existing = this.peers.get(peerId);
    if (existing) return existing;
    const peer = createMeshPeer(peerId, {
      newPeerConnection: this.deps.newPeerConnection,
      iceServers: iceServers ?? this.deps.iceServersNow(),
      link: {
        deadlineMs: this.deps.connectDeadlineMs,
        refreshIceServers: this.deps.refreshIceServers,
        onIceServersChanged: this.deps.onIceServersChanged,
        setUnconnected: (unconnected) => this.setUnconnected(peerId, unconnected),
      },
      logSelectedCandidatePair: this.deps.logSelectedCandidatePair,
      meId: this.deps.meId(),
      localTracks: this.deps.localTracks(),
      sendSignal: (data) => this.deps.sendSignal(peerId, data),
      inRoom: this.deps.inRoom,
      onRemoteTrack: (track, isScreen) => this.addRemoteTrack(peerId, track, isScreen),
    });
    this.peers.set(peerId, peer);
    return peer;
  }

  /** Gives a local track (or nothing) to one sender of every peer. */
  setTrack(sender: SenderKind, track: MediaStreamTrack | null): void {
    for (const peer of this.peers.values()) {
      peer[sender].replaceTrack(track).catch((error: unknown) => console.warn('replaceTrack 失败:', error));
      if (sender !== 'audioSender') this.sendVideoOnlyWith(peer, peer[sender], track);
    }
  }

  /**
   * A sender without a track leaves the peer's last frame standing. Not sending on that
   * transceiver mutes the track at the peer, so its view drops the tile; a track sends again.
   */
  private sendVideoOnlyWith(peer: MeshPeer, sender: RTCRtpSender, track: MediaStreamTrack | null): void {
    const transceiver = peer.pc.getTransceivers().find((candidate) => candidate.sender === sender);
    const direction: RTCRtpTransceiverDirection = track ? 'sendrecv' : 'recvonly';
    if (transceiver && transceiver.direction !== direction) transceiver.direction = direction;
  }

  /** Applies a description or a candidate once the peer's earlier signals are done. */
  negotiate(peerId: string, signal: { description: RTCSessionDescriptionInit } | { candidate: RTCIceCandidateInit }): Promise<void> {
    const peer = this.ensure(peerId);
    const previous = this.signalQueues.get(peerId) ?? Promise.resolve();
    const next = previous.then(async () => {
      if (this.peers.get(peerId) !== peer) return;
      try {
        if ('description' in signal) await applyDescription(peer, signal.description, (data) => this.deps.sendSignal(peerId, data));
        else await applyCandidate(peer, signal.candidate);
      } catch (error) {
        console.error('信令处理失败:', error);
      }
    });
    this.signalQueues.set(peerId, next);
    return next;
  }

  /** Closes the peer's connection and forgets what it sent. */
  drop(peerId: string): void {
    const peer = this.peers.get(peerId);
    if (peer) closeMeshPeer(peer);
    this.peers.delete(peerId);
    this.signalQueues.delete(peerId);
    this.remoteCam.delete(peerId);
    this.remoteScreen.delete(peerId);
    this.unconnected.delete(peerId);
    this.publishRemote();
  }

  closeAll(): void {
    for (const peer of this.peers.values()) closeMeshPeer(peer);
    this.peers.clear();
    this.signalQueues.clear();
    this.remoteCam.clear();
    this.remoteScreen.clear();
    this.unconnected.clear();
    this.publishRemote();
  }

  private setUnconnected(peerId: string, unconnected: boolean): void {
    if (unconnected) this.unconnected.add(peerId);
    else this.unconnected.delete(peerId);
    this.store.update({ unconnectedPeers: new Set(this.unconnected) });
  }

  private addRemoteTrack(peerId: string, track: MediaStreamTrack, isScreen: boolean): void {
    const streams = isScreen ? this.remoteScreen : this.remoteCam;
    let stream = streams.get(peerId);
    if (!stream) {
      stream = this.deps.newStream([]);
      streams.set(peerId, stream);
    }
    const held = stream;
    if (!held.getTrackById(track.id)) held.addTrack(track);
    // A view keyed on the map refreshes when a track starts or stops carrying media.
    track.addEventListener('mute', () => this.publishRemote());
    track.addEventListener('unmute', () => this.publishRemote());
    track.addEventListener('ended', () => {
      held.removeTrack(track);
      this.publishRemote();
    });
    this.publishRemote();
  }

  private publishRemote(): void {
    this.store.update({
      remoteCam: new Map(this.remoteCam),
      remoteScreen: new Map(this.remoteScreen),
      unconnectedPeers: new Set(this.unconnected),
    });
  }
}
