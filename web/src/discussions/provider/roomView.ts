// What the provider renders from: the room as the user sees it, kept outside React so that every
// asynchronous step can read the latest values; React reads it through a subscription.

import type { UserRef } from '../../messaging/api/records';
import type { DiscussionRoomState } from './context';

export interface PendingInvitation {
  discussion: { id: string; title: string };
  from: UserRef;
}

export interface RoomView extends DiscussionRoomState {
  invitation: PendingInvitation | null;
  pickerOpen: boolean;
}

export const EMPTY_ROOM_VIEW: RoomView = {
  room: null,
  participants: [],
  remoteCam: new Map(),
  remoteScreen: new Map(),
  localCamStream: null,
  localScreenStream: null,
  peerStates: new Map(),
  unconnectedPeers: new Set(),
  micOn: false,
  camOn: false,
  screenOn: false,
  hand: false,
  messages: [],
  joining: false,
  notice: null,
  invitation: null,
  pickerOpen: false,
};

export class RoomViewStore {
  private view: RoomView = EMPTY_ROOM_VIEW;
  private readonly listeners = new Set<() => void>();

  readonly current = (): RoomView => this.view;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  update(patch: Partial<RoomView>): void {
    this.view = { ...this.view, ...patch };
    for (const listener of this.listeners) listener();
  }
}
