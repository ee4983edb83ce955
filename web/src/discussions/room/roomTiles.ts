// Who is shown as a tile in the room, in what order, and which tile takes the spotlight.

import type { PeerAppState, UserRef } from '../../messaging/api';

export type RoomTileKind = 'camera' | 'screen';

export interface RoomTile {
  /** "me-cam", "me-screen", or a peer id followed by "-cam" or "-screen". */
  key: string;
  kind: RoomTileKind;
  stream: MediaStream | null;
  /** The camera shown inside a screen tile. */
  pipStream: MediaStream | null;
  name: string;
  color: string;
  userId: string;
  isSelf: boolean;
  videoOn: boolean;
  hostBadge: boolean;
  handBadge: boolean;
  /** The connection to this person did not come up: nothing of theirs can be seen or heard. */
  unconnected: boolean;
}

export interface RoomTileInputs {
  me: { id: string; name: string; color: string };
  hostId: string;
  localCamStream: MediaStream | null;
  localScreenStream: MediaStream | null;
  camOn: boolean;
  screenOn: boolean;
  hand: boolean;
  participants: readonly UserRef[];
  remoteCam: ReadonlyMap<string, MediaStream>;
  remoteScreen: ReadonlyMap<string, MediaStream>;
  peerStates: ReadonlyMap<string, PeerAppState>;
  unconnectedPeers?: ReadonlySet<string>;
}

export const FALLBACK_TILE_COLOR = 'var(--avatar-neutral)';

/** A video track that is running and not muted: something to look at. */
export function hasLiveVideo(stream: MediaStream | null | undefined): boolean {
  return stream?.getVideoTracks().some((track) => track.readyState === 'live' && !track.muted) ?? false;
}

// The host and hand badges belong to a person's camera tile; a screen tile carries the "屏幕" tag.
const SCREEN_BADGES = { hostBadge: false, handBadge: false } as const;

/** Shown on the tile and in the member row of one whose connection did not come up. */
export const UNCONNECTED_TEXT = '未能连接';

function ownTiles(input: RoomTileInputs): RoomTile[] {
  const { me } = input;
  const base = { userId: me.id, name: me.name, color: me.color, isSelf: true, unconnected: false };
  const tiles: RoomTile[] = [];
  // Sharing with the camera on shows the camera inside the screen tile instead.
  if (!(input.screenOn && input.camOn)) {
    tiles.push({
      ...base,
      key: 'me-cam',
      kind: 'camera',
      stream: input.localCamStream,
      pipStream: null,
      videoOn: input.camOn,
      hostBadge: input.hostId === me.id,
      handBadge: input.hand,
    });
  }
  if (input.screenOn) {
    tiles.push({
      ...base,
      key: 'me-screen',
      kind: 'screen',
      stream: input.localScreenStream,
      pipStream: input.camOn ? input.localCamStream : null,
      name: '我的屏幕',
      videoOn: true,
      ...SCREEN_BADGES,
    });
  }
  return tiles;
}

function peerTiles(input: RoomTileInputs, peer: UserRef): RoomTile[] {
  const cam = input.remoteCam.get(peer.id) ?? null;
  const screen = input.remoteScreen.get(peer.id) ?? null;
  const camLive = hasLiveVideo(cam);
  const screenLive = hasLiveVideo(screen);
  const base = {
    userId: peer.id,
    name: peer.name,
    color: peer.avatarColor || FALLBACK_TILE_COLOR,
    isSelf: false,
    unconnected: input.unconnectedPeers?.has(peer.id) ?? false,
  };
  const tiles: RoomTile[] = [];
  if (!(camLive && screenLive)) {
    tiles.push({
      ...base,
      key: `${peer.id}-cam`,
      kind: 'camera',
      stream: cam,
      pipStream: null,
      videoOn: camLive,
      hostBadge: peer.id === input.hostId,
      handBadge: input.peerStates.get(peer.id)?.hand ?? false,
    });
  }
  if (screenLive) {
    tiles.push({
      ...base,
      key: `${peer.id}-screen`,
      kind: 'screen',
      stream: screen,
      pipStream: camLive ? cam : null,
      name: `${peer.name}的屏幕`,
      videoOn: true,
      ...SCREEN_BADGES,
    });
  }
  return tiles;
}

/** My tiles first, then each participant's in room order. */
export function buildRoomTiles(input: RoomTileInputs): RoomTile[] {
  return [...ownTiles(input), ...input.participants.flatMap((peer) => peerTiles(input, peer))];
}

/** The tile last clicked while it still exists, else the first screen, else none. */
export function chooseSpotlight(tiles: readonly RoomTile[], clickedKey: string | null): RoomTile | null {
  const clicked = clickedKey === null ? undefined : tiles.find((tile) => tile.key === clickedKey);
  return clicked ?? tiles.find((tile) => tile.kind === 'screen') ?? null;
}
