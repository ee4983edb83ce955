// One peer connection of the room's full mesh: three send-and-receive transceivers (audio, camera,
// screen), perfect negotiation with a fixed polite role, and the tracks the peer sends us.

import type { DiscussionSignal } from '../../messaging/api/records';
import { PeerLink, type PeerLinkDeps } from './peerLink';
import { CAMERA_MAX_BITRATE, ignoresOffer, isPolite, meshTag, SCREEN_MAX_BITRATE } from './rules';

export interface MeshPeer {
  pc: RTCPeerConnection;
  audioSender: RTCRtpSender;
  camSender: RTCRtpSender;
  screenSender: RTCRtpSender;
  screenTx: RTCRtpTransceiver;
  makingOffer: boolean;
  ignoreOffer: boolean;
  polite: boolean;
  /** Whether the connection comes up, and what to do while it does not. */
  link: PeerLink;
}

export interface LocalTracks {
  mic: MediaStreamTrack | null;
  cam: MediaStreamTrack | null;
  screen: MediaStreamTrack | null;
}

export interface MeshPeerEnvironment {
  newPeerConnection(config: RTCConfiguration): RTCPeerConnection;
  iceServers: RTCIceServer[];
  link: PeerLinkDeps;
  logSelectedCandidatePair(pc: RTCPeerConnection, tag: string): void;
  meId: string | null;
  localTracks: LocalTracks;
  /** Sends to this peer while a room is held. */
  sendSignal(data: DiscussionSignal): void;
  /** Whether a room is held now. */
  inRoom(): boolean;
  onRemoteTrack(track: MediaStreamTrack, isScreen: boolean): void;
}

/**
 * Transceivers are always made in threes (audio, camera, screen): ours when the peer is created,
 * and the peer's when its offer brings them, since a remote offer never takes over transceivers
 * added locally. So the third of every three carries a screen.
 */
export function isScreenTransceiver(peer: MeshPeer, transceiver: RTCRtpTransceiver): boolean {
  if (transceiver === peer.screenTx) return true;
  return peer.pc.getTransceivers().indexOf(transceiver) % 3 === 2;
}

export function createMeshPeer(peerId: string, environment: MeshPeerEnvironment): MeshPeer {
  const pc = environment.newPeerConnection({ iceServers: environment.iceServers });
  environment.logSelectedCandidatePair(pc, meshTag(peerId));
  const { mic, cam, screen } = environment.localTracks;
  const audioTx = pc.addTransceiver(mic ?? 'audio', { direction: 'sendrecv' });
  // A video transceiver without a track only receives: one that may send lets the browser put
  // stray packets on it, which unmute the peer's track as though something were shown.
  const camTx = pc.addTransceiver(cam ?? 'video', {
    direction: cam ? 'sendrecv' : 'recvonly',
    sendEncodings: [{ maxBitrate: CAMERA_MAX_BITRATE }],
  });
  const screenTx = pc.addTransceiver(screen ?? 'video', {
    direction: screen ? 'sendrecv' : 'recvonly',
    sendEncodings: [{ maxBitrate: SCREEN_MAX_BITRATE }],
  });
  const peer: MeshPeer = {
    pc,
    audioSender: audioTx.sender,
    camSender: camTx.sender,
    screenSender: screenTx.sender,
    screenTx,
    makingOffer: false,
    ignoreOffer: false,
    polite: isPolite(environment.meId, peerId),
    link: new PeerLink(pc, environment.link),
  };

  pc.onnegotiationneeded = async () => {
    // Both sides create their connection at about the same time when someone joins. The polite
    // side lets the other's offer come first: rolling its own back for it can leave the engine
    // without candidates for good. Once that offer is answered, negotiation is asked for again.
    if (peer.polite && !pc.remoteDescription) return;
    peer.makingOffer = true;
    try {
      await pc.setLocalDescription();
      if (environment.inRoom() && pc.localDescription) {
        environment.sendSignal({ description: pc.localDescription.toJSON() as RTCSessionDescriptionInit });
      }
    } catch (error) {
      console.error('negotiation 失败:', error);
    } finally {
      peer.makingOffer = false;
    }
  };
  pc.onicecandidate = ({ candidate }) => {
    if (candidate) environment.sendSignal({ candidate: candidate.toJSON() });
  };
  pc.ontrack = ({ track, transceiver }) => environment.onRemoteTrack(track, isScreenTransceiver(peer, transceiver));
  pc.onconnectionstatechange = () => {
    if (peer.link.stateChanged(pc.connectionState) || pc.connectionState !== 'failed') return;
    try {
      pc.restartIce();
    } catch {
      // A connection that cannot restart stays failed; it is never recreated.
    }
  };
  return peer;
}

/** Detaches every handler and closes the connection. */
export function closeMeshPeer(peer: MeshPeer): void {
  const { pc } = peer;
  peer.link.close();
  pc.onnegotiationneeded = null;
  pc.onicecandidate = null;
  pc.ontrack = null;
  pc.onconnectionstatechange = null;
  pc.close();
}

/**
 * Applies a description under perfect negotiation and answers an offer. An impolite peer drops an
 * offer that collides with its own.
 */
export async function applyDescription(
  peer: MeshPeer,
  description: RTCSessionDescriptionInit,
  sendSignal: (data: DiscussionSignal) => void,
): Promise<void> {
  const { pc } = peer;
  peer.ignoreOffer = ignoresOffer({
    descriptionType: description.type,
    makingOffer: peer.makingOffer,
    signalingState: pc.signalingState,
    polite: peer.polite,
  });
  if (peer.ignoreOffer) return;
  await pc.setRemoteDescription(description);
  if (description.type !== 'offer') return;
  await pc.setLocalDescription();
  if (pc.localDescription) sendSignal({ description: pc.localDescription.toJSON() as RTCSessionDescriptionInit });
}

/** Adds a candidate; a failure matters only when the last offer was not ignored. */
export async function applyCandidate(peer: MeshPeer, candidate: RTCIceCandidateInit): Promise<void> {
  try {
    await peer.pc.addIceCandidate(candidate);
  } catch (error) {
    if (!peer.ignoreOffer) throw error;
  }
}
