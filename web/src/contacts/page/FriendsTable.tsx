import clsx from 'clsx';
import { UserRound } from 'lucide-react';
import type { MouseEvent } from 'react';
import { FriendAvatar } from './FriendAvatar';
import type { FriendRow } from './contactsView';

export interface FriendsTableProps {
  friends: readonly FriendRow[];
  selectedId: string | null;
  onSelect: (friendId: string) => void;
  onCtxMenu: (event: MouseEvent, friendId: string) => void;
  emptyText: string;
}

const orDash = (value: string | null | undefined) => value || '-';

export function FriendsTable({ friends, selectedId, onSelect, onCtxMenu, emptyText }: FriendsTableProps) {
  if (friends.length === 0) {
    return (
      <div className="ct-empty">
        <UserRound size={40} className="ct-empty-icon" />
        <div>{emptyText}</div>
      </div>
    );
  }
  return (
    <div className="ct-table-scroll">
      <div className="ct-table ct-friends-table" role="table">
        <div className="ct-table-head" role="row">
          <span role="columnheader">姓名</span>
          <span role="columnheader">职位</span>
          <span role="columnheader">部门</span>
          <span role="columnheader">邮箱</span>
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
            <span role="cell" className="ct-person">
              <FriendAvatar friend={friend} size={36} />
              <span className="ct-person-name">{friend.name}</span>
            </span>
            <span role="cell">{orDash(friend.title)}</span>
            <span role="cell">{orDash(friend.department)}</span>
            <span role="cell">{orDash(friend.email)}</span>
          </div>
        ))}
      </div>
    </div>
  );
}
