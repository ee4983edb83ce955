import { Check, SearchX } from 'lucide-react';
import { useMemo } from 'react';
import { Avatar } from '../../account/avatar/Avatar';
import type { FriendRequest, User } from '../../messaging/api';
import { useChatSelector } from '../../messaging/store';
import { Modal, useRowActions, type RowActions } from '../../kit';
import { relationOf, userHandleLine, type Relation } from '../relation';
import { useUserSearch } from '../useUserSearch';
import { isConfirmingEnter } from './dialogRules';

export interface AddFriendDialogProps {
  open: boolean;
  onClose: () => void;
}

/** Finds a user by exact user name or e-mail and offers the friend action that fits. Nothing while closed. */
export function AddFriendDialog({ open, onClose }: AddFriendDialogProps) {
  // Mounted per opening, so every opening starts with an empty field, search and rows.
  return open ? <AddFriendContent onClose={onClose} /> : null;
}

function AddFriendContent({ onClose }: { onClose: () => void }) {
  const { searchUsers, sendFriendRequest, acceptRequest, meId, friends, incoming, outgoing, remarks } = useChatSelector((s) => ({ searchUsers: s.searchUsers, sendFriendRequest: s.sendFriendRequest, acceptRequest: s.acceptRequest, meId: s.meId, friends: s.friends, incoming: s.incoming, outgoing: s.outgoing, remarks: s.remarks }));
  const search = useUserSearch(searchUsers);
  const rows = useRowActions();
  const friendIds = useMemo(() => new Set(friends.map((friend) => friend.id)), [friends]);

  const canSearch = search.query.trim() !== '' && !search.searching;
  const runSearch = () => {
    if (canSearch) void search.search();
  };

  const body = () => {
    if (search.searching) return <div className="afd-empty">搜索中…</div>;
    if (search.error !== null) return <div className="afd-empty cdg-error">{search.error}</div>;
    if (search.hits === null) return <div className="afd-empty">按 用户名 / 邮箱 精确查找用户</div>;
    if (search.hits.length === 0) {
      return (
        <div className="afd-empty cdg-none">
          <SearchX size={32} aria-hidden />
          <span>未找到匹配的用户</span>
        </div>
      );
    }
    return search.hits.map((user) => (
      <UserRow
        key={user.id}
        user={user}
        remark={remarks[user.id]}
        relation={relationOf(user, meId, friendIds, incoming, outgoing)}
        incomingRequest={incoming.find((request) => request.from.id === user.id)}
        rows={rows}
        onAdd={() => sendFriendRequest(user.id)}
        onAccept={acceptRequest}
      />
    ));
  };

  return (
    <Modal open title="添加好友" onClose={onClose} cardClassName="cdg-card">
      <div className="afd-searchbar">
        <input
          className="afd-search"
          value={search.query}
          placeholder="输入用户名或邮箱，回车搜索"
          onChange={(event) => search.setQuery(event.target.value)}
          onKeyDown={(event) => {
            if (!isConfirmingEnter(event)) return;
            event.preventDefault();
            runSearch();
          }}
        />
        <button type="button" className="afd-search-btn" disabled={!canSearch} onClick={runSearch}>
          {search.searching ? '搜索中…' : '搜索'}
        </button>
      </div>
      <div className="afd-body">{body()}</div>
    </Modal>
  );
}

interface UserRowProps {
  user: User;
  remark: string | undefined;
  relation: Relation;
  incomingRequest: FriendRequest | undefined;
  rows: RowActions;
  onAdd: () => Promise<unknown>;
  onAccept: (requestId: string) => Promise<void>;
}

function UserRow({ user, remark, relation, incomingRequest, rows, onAdd, onAccept }: UserRowProps) {
  const busy = rows.busy[user.id] === true;
  const error = rows.rowErrors[user.id];
  const shownName = remark || user.name;

  const action = () => {
    switch (relation) {
      case 'self':
        return <span className="afd-tag">这是你自己</span>;
      case 'friend':
        return (
          <span className="afd-tag cdg-tag-friend">
            <Check size={12} aria-hidden />
            已是好友
          </span>
        );
      case 'outgoing':
        return <span className="afd-tag">已发送</span>;
      case 'incoming':
        return (
          <button
            type="button"
            className="kit-chip afd-btn"
            disabled={busy || incomingRequest === undefined}
            onClick={() => {
              if (incomingRequest) void rows.run(user.id, () => onAccept(incomingRequest.id));
            }}
          >
            同意
          </button>
        );
      default:
        return (
          <button type="button" className="kit-chip afd-btn" disabled={busy} onClick={() => void rows.run(user.id, onAdd)}>
            添加
          </button>
        );
    }
  };

  return (
    <div className="afd-row" data-user-id={user.id}>
      <Avatar name={shownName} ownName={user.name} color={user.avatarColor} userId={user.id} size={40} online={user.online} />
      <div className="afd-info">
        <span className="afd-name">{remark ? `${remark}（${user.name}）` : user.name}</span>
        <span className="afd-sub">{userHandleLine(user)}</span>
        {error !== undefined && <span className="afd-err">{error}</span>}
      </div>
      <div className="afd-action">{action()}</div>
    </div>
  );
}
