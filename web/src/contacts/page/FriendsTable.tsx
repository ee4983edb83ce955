import clsx from 'clsx';
import { UserRound } from 'lucide-react';
import type { MouseEvent } from 'react';
import { Avatar } from '../../account/avatar/Avatar';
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
      <table className="ct-table ct-friends-table">
        <colgroup>
          <col className="ct-col-name" />
          <col className="ct-col-title" />
          <col className="ct-col-dept" />
          <col className="ct-col-email" />
        </colgroup>
        <thead>
          <tr>
            <th>姓名</th>
            <th>职位</th>
            <th>部门</th>
            <th>邮箱</th>
          </tr>
        </thead>
        <tbody>
          {friends.map((friend) => (
            <tr
              key={friend.id}
              data-friend-id={friend.id}
              className={clsx('ct-friend-row', selectedId === friend.id && 'is-selected')}
              onClick={() => onSelect(friend.id)}
              onContextMenu={(event) => {
                event.preventDefault();
                onCtxMenu(event, friend.id);
              }}
            >
              <td>
                <div className="ct-person">
                  <Avatar name={friend.name} color={friend.avatarColor} userId={friend.id} size={36} online={friend.online} />
                  <span className="ct-person-name">{friend.name}</span>
                </div>
              </td>
              <td>{orDash(friend.title)}</td>
              <td>{orDash(friend.department)}</td>
              <td>{orDash(friend.email)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
