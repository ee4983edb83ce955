import { describe, expect, it } from 'vitest';
import type { PeerAppState } from '../../messaging/api';
import { buildRoomTiles, chooseSpotlight, hasLiveVideo, type RoomTile, type RoomTileInputs } from './roomTiles';

type TrackShape = { readyState: 'live' | 'ended'; muted: boolean };

function stream(...tracks: TrackShape[]): MediaStream {
  return { getVideoTracks: () => tracks } as unknown as MediaStream;
}
const live = () => stream({ readyState: 'live', muted: false });

function inputs(overrides: Partial<RoomTileInputs> = {}): RoomTileInputs {
  return {
    me: { id: 'u_me', name: '我', color: '#111111' },
    hostId: 'u_me',
    localCamStream: null,
    localScreenStream: null,
    camOn: false,
    screenOn: false,
    hand: false,
    participants: [],
    remoteCam: new Map(),
    remoteScreen: new Map(),
    peerStates: new Map(),
    ...overrides,
  };
}

const keys = (tiles: readonly RoomTile[]) => tiles.map((tile) => tile.key);
const tile = (tiles: readonly RoomTile[], key: string) => tiles.find((candidate) => candidate.key === key)!;

describe('hasLiveVideo', () => {
  it.each([
    ['no stream', null, false],
    ['no video track', stream(), false],
    ['a live track', live(), true],
    ['a muted track', stream({ readyState: 'live', muted: true }), false],
    ['an ended track', stream({ readyState: 'ended', muted: false }), false],
    ['one live among ended', stream({ readyState: 'ended', muted: false }, { readyState: 'live', muted: false }), true],
  ])('%s: %s', (_name, value, expected) => {
    expect(hasLiveVideo(value)).toBe(expected);
  });
});

describe('buildRoomTiles', () => {
  const peerA = { id: 'u_a', name: '阿明', avatarColor: '#222222' };
  const peerB = { id: 'u_b', name: '小红', avatarColor: null };

  it.each([
    ['camera off', { camOn: false, screenOn: false }, ['me-cam']],
    ['camera on', { camOn: true, screenOn: false }, ['me-cam']],
    ['sharing, camera off', { camOn: false, screenOn: true }, ['me-cam', 'me-screen']],
    ['sharing, camera on', { camOn: true, screenOn: true }, ['me-screen']],
  ])('my own tiles with %s', (_name, flags, expected) => {
    expect(keys(buildRoomTiles(inputs(flags)))).toEqual(expected);
  });

  it('carries my camera into my screen tile, and my badges on my camera tile', () => {
    const cam = live();
    const screen = live();
    const sharing = buildRoomTiles(inputs({ camOn: true, screenOn: true, localCamStream: cam, localScreenStream: screen, hand: true }));
    expect(tile(sharing, 'me-screen')).toMatchObject({
      kind: 'screen',
      name: '我的屏幕',
      stream: screen,
      pipStream: cam,
      videoOn: true,
      isSelf: true,
    });
    const camera = tile(buildRoomTiles(inputs({ camOn: false, hand: true })), 'me-cam');
    expect(camera).toMatchObject({ name: '我', color: '#111111', videoOn: false, hostBadge: true, handBadge: true, isSelf: true });
    expect(tile(buildRoomTiles(inputs({ hostId: 'u_a' })), 'me-cam').hostBadge).toBe(false);
  });

  it.each([
    ['nothing live', {}, ['u_a-cam'], false],
    ['camera live', { cam: true }, ['u_a-cam'], true],
    ['screen live', { screen: true }, ['u_a-cam', 'u_a-screen'], false],
    ['both live', { cam: true, screen: true }, ['u_a-screen'], true],
  ])('a participant with %s', (_name, liveness: { cam?: boolean; screen?: boolean }, expected, camInScreen) => {
    const cam = liveness.cam ? live() : stream({ readyState: 'live', muted: true });
    const screen = liveness.screen ? live() : stream();
    const tiles = buildRoomTiles(
      inputs({ participants: [peerA], remoteCam: new Map([['u_a', cam]]), remoteScreen: new Map([['u_a', screen]]) }),
    );
    expect(keys(tiles)).toEqual(['me-cam', ...expected]);
    if (expected.includes('u_a-screen')) {
      expect(tile(tiles, 'u_a-screen')).toMatchObject({ name: '阿明的屏幕', stream: screen, pipStream: camInScreen ? cam : null });
    } else {
      expect(tile(tiles, 'u_a-cam')).toMatchObject({ stream: cam, videoOn: camInScreen });
    }
  });

  it('brings the camera tile with the avatar back when the sharer turns the camera off', () => {
    const screen = live();
    const cam = stream({ readyState: 'live', muted: false });
    const sharing = inputs({ participants: [peerA], remoteCam: new Map([['u_a', cam]]), remoteScreen: new Map([['u_a', screen]]) });
    expect(keys(buildRoomTiles(sharing)).slice(1)).toEqual(['u_a-screen']);
    const camOff = { ...sharing, remoteCam: new Map([['u_a', stream({ readyState: 'ended', muted: false })]]) };
    const tiles = buildRoomTiles(camOff);
    expect(keys(tiles).slice(1)).toEqual(['u_a-cam', 'u_a-screen']);
    expect(tile(tiles, 'u_a-cam').videoOn).toBe(false);
    expect(tile(tiles, 'u_a-screen').pipStream).toBeNull();
  });

  it('keeps the room order and takes hands and the host from the room', () => {
    const states = new Map<string, PeerAppState>([['u_b', { hand: true, micOn: false }]]);
    const tiles = buildRoomTiles(inputs({ hostId: 'u_b', participants: [peerA, peerB], peerStates: states }));
    expect(keys(tiles)).toEqual(['me-cam', 'u_a-cam', 'u_b-cam']);
    expect(tile(tiles, 'u_a-cam')).toMatchObject({ hostBadge: false, handBadge: false, stream: null, color: '#222222' });
    expect(tile(tiles, 'u_b-cam')).toMatchObject({ hostBadge: true, handBadge: true, isSelf: false });
    expect(tile(tiles, 'u_b-cam').color).toBe('var(--avatar-neutral)');
    expect(tile(tiles, 'me-cam').hostBadge).toBe(false);
  });

  it('marks the tiles of a participant whose connection did not come up, and no one else\'s', () => {
    const tiles = buildRoomTiles(
      inputs({ participants: [peerA, peerB], remoteScreen: new Map([['u_a', live()]]), unconnectedPeers: new Set(['u_a']) }),
    );
    expect(tiles.map((each) => [each.key, each.unconnected])).toEqual([
      ['me-cam', false],
      ['u_a-cam', true],
      ['u_a-screen', true],
      ['u_b-cam', false],
    ]);
  });
});

describe('chooseSpotlight', () => {
  const camera = (key: string) => ({ key, kind: 'camera' }) as RoomTile;
  const screen = (key: string) => ({ key, kind: 'screen' }) as RoomTile;

  it.each([
    ['no click, cameras only', [camera('me-cam'), camera('u_a-cam')], null, null],
    ['no click, a screen', [camera('me-cam'), screen('u_a-screen'), screen('u_b-screen')], null, 'u_a-screen'],
    ['a clicked camera', [camera('me-cam'), screen('u_a-screen')], 'me-cam', 'me-cam'],
    ['a clicked tile that is gone', [camera('me-cam'), screen('u_a-screen')], 'u_x-cam', 'u_a-screen'],
    ['a clicked tile gone, no screen', [camera('me-cam')], 'u_x-cam', null],
  ])('%s', (_name, tiles, clicked, expected) => {
    expect(chooseSpotlight(tiles, clicked)?.key ?? null).toBe(expected);
  });
});
