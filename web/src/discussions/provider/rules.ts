// The room's pure rules: who gives way in an offer collision, what a signal asks for, and how the
// participant list, the chat and the peers' states change.

import type { DiscussionMessage, PeerAppState, UserRef } from '../../messaging/api/records';
import { MAX_CAMERA_PEOPLE } from './context';

export const CAMERA_MAX_BITRATE = 600_000;
export const SCREEN_MAX_BITRATE = 1_500_000;

/** The peer with the greater user id gives way; a missing own id sorts as the empty text. */
export function isPolite(meId: string | null | undefined, peerId: string): boolean {
  return (meId ?? '') > peerId;
}

/** Cameras are allowed while the room holds few enough people, the user included. */
export function cameraAllowed(participantCount: number): boolean {
  return participantCount + 1 <= MAX_CAMERA_PEOPLE;
}

export function withParticipant(participants: readonly UserRef[], user: UserRef): UserRef[] {
  return participants.some((person) => person.id === user.id) ? [...participants] : [...participants, user];
}

export function withoutParticipant(participants: readonly UserRef[], userId: string): UserRef[] {
  return participants.filter((person) => person.id !== userId);
}

/** Who came (their record) or went (null) in the room while the join reply travelled. */
export type MembershipChanges = ReadonlyMap<string, UserRef | null>;

/**
 * The room's people once the join reply is in: the reply names those inside when it was made,
 * so those who went since are left out and those who came since follow, in the order they came.
 */
export function participantsAfterReply(named: readonly UserRef[], changes: MembershipChanges): UserRef[] {
  let participants = named.filter((person) => changes.get(person.id) !== null);
  for (const user of changes.values()) if (user) participants = withParticipant(participants, user);
  return participants;
}

/** Appends a chat message unless one with its id is already shown. */
export function withMessage(messages: readonly DiscussionMessage[], message: DiscussionMessage): DiscussionMessage[] {
  return messages.some((shown) => shown.id === message.id) ? [...messages] : [...messages, message];
}

/** A loaded chat without repeated ids, in its order. */
export function uniqueMessages(messages: readonly DiscussionMessage[]): DiscussionMessage[] {
  const unique: DiscussionMessage[] = [];
  for (const message of messages) if (!unique.some((kept) => kept.id === message.id)) unique.push(message);
  return unique;
}

/** Each member from the payload when it is a boolean there, else as stored, else false. */
export function mergedPeerState(stored: PeerAppState | undefined, payload: Record<string, unknown>): PeerAppState {
  return {
    hand: typeof payload.hand === 'boolean' ? payload.hand : (stored?.hand ?? false),
    micOn: typeof payload.micOn === 'boolean' ? payload.micOn : (stored?.micOn ?? false),
  };
}

export type SignalAction =
  | { kind: 'mute-request' }
  | { kind: 'app-state'; app: Record<string, unknown> }
  | { kind: 'description'; description: RTCSessionDescriptionInit }
  | { kind: 'candidate'; candidate: RTCIceCandidateInit }
  | { kind: 'none' };

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * What a received signal asks for, checked in this order: a mute request, a state, a description,
 * a candidate. A payload that is not an object reads as empty.
 */
export function signalAction(data: unknown): SignalAction {
  const payload = isRecord(data) ? data : {};
  if (isRecord(payload.app)) {
    return payload.app.muteRequest === true ? { kind: 'mute-request' } : { kind: 'app-state', app: payload.app };
  }
  if (isRecord(payload.description) && typeof payload.description.type === 'string') {
    return { kind: 'description', description: payload.description as unknown as RTCSessionDescriptionInit };
  }
  if (isRecord(payload.candidate)) {
    return { kind: 'candidate', candidate: payload.candidate as RTCIceCandidateInit };
  }
  return { kind: 'none' };
}

export interface OfferCheck {
  descriptionType: RTCSdpType;
  makingOffer: boolean;
  signalingState: RTCSignalingState;
  polite: boolean;
}

/** Perfect negotiation: an impolite peer drops an offer that collides with its own. */
export function ignoresOffer({ descriptionType, makingOffer, signalingState, polite }: OfferCheck): boolean {
  const collision = descriptionType === 'offer' && (makingOffer || signalingState !== 'stable');
  return !polite && collision;
}

/** Only the room's host may turn someone's microphone off. */
export function obeysMuteRequest(hostId: string | undefined, senderId: string): boolean {
  return hostId !== undefined && hostId === senderId;
}

/** The diagnostic tag of a peer's connection. */
export function meshTag(peerId: string): string {
  return `mesh:${peerId.slice(0, 8)}`;
}
