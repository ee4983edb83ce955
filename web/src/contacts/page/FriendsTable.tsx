import clsx from 'clsx';
import { UserRound } from 'lucide-react';
import type { CSSProperties, MouseEvent } from 'react';
import { FriendAvatar } from './FriendAvatar';
import type { FriendRow } from './contactsView';
import { FRIEND_COLUMNS, friendGrid, shownFriendColumns, type FriendColumn } from './friendColumns';
import { useAreaWidth } from './useAreaWidth';

export interface FriendsTableProps {
  friends: readonly FriendRow[];
  selectedId: string | null;
  onSelect: (friendId: string) => void;
  onCtxMenu: (event: MouseEvent, friendId: string) => void;
  emptyText: string;
  /** The profile drawer is open beside the table. */
  drawerOpen: boolean;
}

const orDash = (value: string | null | undefined) => value || '-';

export function FriendsTable(props: FriendsTableProps) {
  if (props.friends.length === 0) {
    return (
      <div className="kit-empty ct-empty">
        <UserRound size={40} className="ct-empty-icon" />
        <div>{props.emptyText}</div>
      </div>
    );
  }
  return <Table {...props} />;
}

const HEADERS = new Map(FRIEND_COLUMNS.map((column) => [column.key, column.header]));

function cellOf(friend: FriendRow, column: FriendColumn) {
  switch (column) {
    case 'name':
      return (
        <span key={column} role="cell" className="ct-person">
          <FriendAvatar friend={friend} size={36} />
          <span className="ct-person-name">{friend.name}</span>
        </span>
      );
    default:
      return (
        <span key={column} role="cell">
          {orDash(friend[column])}
        </span>
      );
  }
}

function Table({ friends, selectedId, onSelect, onCtxMenu, drawerOpen }: FriendsTableProps) {
  const area = useAreaWidth<HTMLDivElement>();
  const columns = shownFriendColumns(area.width, drawerOpen);
  const grid = friendGrid(columns);
  const gridStyle = { '--ct-columns': grid.tracks, minWidth: grid.minWidth } as CSSProperties;
  return (
    <div ref={area.ref} className="ct-table-scroll">
      <div className="ct-table ct-friends-table" role="table" style={gridStyle}>
        <div className="ct-table-head" role="row">
          {columns.map((column) => (
            <span key={column} role="columnheader">
              {HEADERS.get(column)}
            </span>
          ))}
        </div>
        {friends.map((friend) => (
          <div
            key={friend.id}
            role="row"
            data-friend-id={friend.id}
            className={clsx('ct-table-row ct-friend-row', selectedId === friend.id && 'is-selected')}
            onClick={() => onSelect(friend.id)}
            onContextMenu={(event) => {
              event.preventDefault();
              onCtxMenu(event, friend.id);
            }}
          >
            {columns.map((column) => cellOf(friend, column))}
          </div>
        ))}
      </div>
    </div>
  );
}
