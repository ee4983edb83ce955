// One-to-one calls and discussion rooms.

import type { CallKind } from './messages';
import type { UserRef } from './users';

/** A call as returned when I start it. */
export interface StartedCall {
  id: string;
  calleeId: string;
}

/** A call as carried by an invitation event. */
export interface InvitedCall {
  id: string;
  conversationId: string;
  kind: CallKind;
}

export type Call = StartedCall | InvitedCall;

export type CallSignal =
  | { sdp: { type: 'offer' | 'answer'; sdp: string } }
  | { candidate: RTCIceCandidateInit };

export interface TurnCredentials {
  urls: string[];
  username: string;
  credential: string;
  /** Validity in seconds. */
  ttlSec: number;
}

export type DiscussionType = 'meeting' | 'game' | 'study' | 'chat' | 'other';

export type DiscussionVisibility = 'public' | 'private';

export interface Discussion {
  id: string;
  title: string;
  type: DiscussionType;
  visibility: DiscussionVisibility;
  /** "live" while in progress; any other value means ended. */
  status: string;
  host: UserRef;
  hostId: string;
  /** People inside now. */
  liveCount: number;
  /** Join code of digits. */
  code: string;
  createdAt: string;
  endedAt?: string | null;
}

export interface DiscussionMessage {
  id: string;
  senderId: string;
  text: string;
  createdAt: string;
}

export interface PeerAppState {
  /** Hand raised. */
  hand: boolean;
  micOn: boolean;
}

export type DiscussionSignal =
  | { description: RTCSessionDescriptionInit }
  | { candidate: RTCIceCandidateInit }
  | { app: PeerAppState }
  | { app: { muteRequest: true } };
