import clsx from 'clsx';
import { Search, SearchX, UserPlus, Users } from 'lucide-react';
import { Avatar } from '../../account/avatar/Avatar';
import { CountBadge } from '../../kit';
import { GroupSection, type GroupSectionProps } from '../groups/GroupSection';
import type { ContactsView, FriendRow } from './contactsView';

export interface ContactsSideProps {
  view: ContactsView;
  searchText: string;
  onSearchText: (text: string) => void;
  /** Null while the search text is blank: the sections show instead. */
  searchResults: readonly FriendRow[] | null;
  onOpenFriend: (friendId: string) => void;
  onSwitch: (view: ContactsView) => void;
  pendingIncomingCount: number;
  joinReqBadgeTotal: number;
  friendGroups: GroupSectionProps;
  convGroups: GroupSectionProps;
}

export function ContactsSide(props: ContactsSideProps) {
  const { view, searchResults } = props;
  return (
    <div className="kit-sidebar ct-side">
      <div className="ct-side-head">
        <div className="ct-side-heading">通讯录</div>
        <label className="ct-search-field">
          <Search size={14} />
          <input className="kit-input" placeholder="搜索" value={props.searchText} onChange={(event) => props.onSearchText(event.target.value)} />
        </label>
      </div>
      <div className="ct-side-body">
        {searchResults !== null ? (
          <SearchResults results={searchResults} onOpenFriend={props.onOpenFriend} />
        ) : (
          <>
            <section className="ct-side-section">
              <div className="ct-side-title">
                <span>通知</span>
              </div>
              <button
                type="button"
                className={clsx('kit-row ct-side-item', view.kind === 'friend-requests' && 'is-active')}
                onClick={() => props.onSwitch({ kind: 'friend-requests' })}
              >
                <UserPlus size={15} className="ct-group-icon" />
                <span className="ct-side-item-name">新的好友</span>
                <CountBadge count={props.pendingIncomingCount} badgeKey="contacts-requests" />
              </button>
              <button
                type="button"
                className={clsx('kit-row ct-side-item', view.kind === 'group-notices' && 'is-active')}
                onClick={() => props.onSwitch({ kind: 'group-notices' })}
              >
                <Users size={15} className="ct-group-icon" />
                <span className="ct-side-item-name">群通知</span>
                <CountBadge count={props.joinReqBadgeTotal} badgeKey="contacts-notices" />
              </button>
            </section>
            <div className="ct-side-groups is-friends">
              <GroupSection {...props.friendGroups} />
            </div>
            <div className="ct-side-groups is-chats">
              <GroupSection {...props.convGroups} />
            </div>
          </>
        )}
      </div>
    </div>
  );
}

function SearchResults({ results, onOpenFriend }: { results: readonly FriendRow[]; onOpenFriend: (id: string) => void }) {
  if (results.length === 0) {
    return (
      <div className="kit-empty ct-empty ct-empty-small">
        <SearchX size={32} className="ct-empty-icon" />
        <div>未找到相关联系人</div>
      </div>
    );
  }
  return (
    <div className="ct-search-results">
      {results.map((friend) => (
        <button
          type="button"
          key={friend.id}
          className="kit-row ct-search-hit"
          data-friend-id={friend.id}
          onClick={() => onOpenFriend(friend.id)}
        >
          <Avatar name={friend.name} ownName={friend.realName} color={friend.avatarColor} userId={friend.id} size={32} />
          <span className="ct-search-hit-text">
            <span className="ct-search-hit-name">{friend.name}</span>
            <span className="ct-search-hit-sub">{friend.title || '-'}</span>
          </span>
        </button>
      ))}
    </div>
  );
}
