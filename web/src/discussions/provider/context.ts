// The value the discussion provider offers to the lobby, the dialogs and the room view.

import { createContext } from 'react';
import type { Discussion, DiscussionMessage, PeerAppState, UserRef } from '../../messaging/api/records';

/** Cameras are allowed while the room holds at most this many people, the user included. */
export const MAX_CAMERA_PEOPLE = 4;

/** A failure of the user's own media to show; `seq` tells a repeated text from the last one. */
export interface RoomNotice {
  text: string;
  seq: number;
}

/** What the room looks like to the user now. */
export interface DiscussionRoomState {
  /** The room the user is in, or null. */
  room: Discussion | null;
  /** The other people in the room, in join order; the user is never in it. */
  participants: UserRef[];
  /** Camera tracks received, by peer id. */
  remoteCam: ReadonlyMap<string, MediaStream>;
  /** Screen tracks received, by peer id. */
  remoteScreen: ReadonlyMap<string, MediaStream>;
  localCamStream: MediaStream | null;
  localScreenStream: MediaStream | null;
  /** Hand and microphone of each peer, by peer id. */
  peerStates: ReadonlyMap<string, PeerAppState>;
  /** Peers whose connection did not come up even after a retry; absent means none. */
  unconnectedPeers?: ReadonlySet<string>;
  micOn: boolean;
  camOn: boolean;
  screenOn: boolean;
  hand: boolean;
  messages: DiscussionMessage[];
  joining: boolean;
  /** Why the microphone, the camera or the share did not start, until the next one. */
  notice: RoomNotice | null;
}

export interface DiscussionContextValue extends DiscussionRoomState {
  /** The room holds few enough people for cameras. */
  camAllowed: boolean;

  /** Enters a room (switching rooms if needed) and shows the discussion module. */
  join: (discussionId: string) => Promise<void>;
  leave: () => Promise<void>;
  /** Ends the room for everyone; offered to the host only. */
  endRoom: () => Promise<void>;
  toggleMic: () => Promise<void>;
  toggleCamera: () => Promise<void>;
  toggleScreen: () => Promise<void>;
  toggleHand: () => void;
  /** Asks that participant to turn the microphone off. */
  muteParticipant: (peerId: string) => void;
  /** Rejects when the post fails while the user is still in its room. */
  sendMessage: (text: string) => Promise<void>;
  /** Rejects when the server refuses; the caller decides what to show. */
  invite: (userIds: string[]) => Promise<void>;
}

export const DiscussionContext = createContext<DiscussionContextValue | null>(null);
