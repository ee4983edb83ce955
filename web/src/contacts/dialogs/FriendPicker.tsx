import type { UserView } from '../../messaging/store';
import { PickRow } from './PickRow';

export type FriendPickerEntry = Pick<UserView, 'id' | 'name' | 'realName' | 'avatarColor' | 'online'>;

export interface FriendPickerProps {
  /** In the order they are shown, each with its display name. */
  friends: readonly FriendPickerEntry[];
  selectedIds: ReadonlySet<string> | readonly string[];
  onToggle: (userId: string) => void;
  emptyText?: string;
}

/** A multi-select list of friends: each row toggles its friend. */
export function FriendPicker({ friends, selectedIds, onToggle, emptyText = '暂无好友' }: FriendPickerProps) {
  if (friends.length === 0) return <div className="afd-empty">{emptyText}</div>;
  const selected: ReadonlySet<string> = selectedIds instanceof Set ? selectedIds : new Set(selectedIds);
  return (
    <div className="cdg-list" role="group" aria-label="好友">
      {friends.map((friend) => (
        <PickRow
          key={friend.id}
          userId={friend.id}
          name={friend.name}
          ownName={friend.realName}
          avatarColor={friend.avatarColor}
          online={friend.online ?? false}
          chosen={selected.has(friend.id)}
          onClick={() => onToggle(friend.id)}
        />
      ))}
    </div>
  );
}
