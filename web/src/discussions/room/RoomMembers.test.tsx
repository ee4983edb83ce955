import { cleanup, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { RoomMembers } from './RoomMembers';
import type { RoomTile } from './roomTiles';
import { VideoTile } from './VideoTile';

const ME = { id: 'u_me', name: '我', color: '#111111' };
const A = { id: 'u_a', name: '阿明', avatarColor: '#222222' };
const B = { id: 'u_b', name: '小红', avatarColor: '#333333' };

function tileOf(over: Partial<RoomTile>): RoomTile {
  return {
    key: 'u_a-cam',
    kind: 'camera',
    stream: null,
    pipStream: null,
    name: '阿明',
    color: '#222222',
    userId: 'u_a',
    isSelf: false,
    videoOn: false,
    hostBadge: false,
    handBadge: false,
    unconnected: false,
    ...over,
  };
}

describe('a member whose connection did not come up', () => {
  afterEach(cleanup);

  it('reads 未能连接 in its member row only', () => {
    const { container } = render(
      <RoomMembers
        me={ME}
        hostId={ME.id}
        participants={[A, B]}
        discussion={{ micOn: true, hand: false, peerStates: new Map(), unconnectedPeers: new Set([A.id]), muteParticipant: vi.fn() }}
      />,
    );
    const rows = [...container.querySelectorAll<HTMLElement>('[data-member]')];
    expect(rows.map((row) => [row.dataset.member, within(row).queryByText('未能连接') !== null])).toEqual([
      [ME.id, false],
      [A.id, true],
      [B.id, false],
    ]);
  });

  it.each([
    [true, 1],
    [false, 0],
  ])('shows 未能连接 on its tile: %s', (unconnected, count) => {
    render(<VideoTile tile={tileOf({ unconnected })} pipPos={{ fx: 1, fy: 1 }} />);
    expect(screen.queryAllByText('未能连接')).toHaveLength(count);
  });
});
