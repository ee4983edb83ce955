import { gsap } from 'gsap';
import { Search, UserRoundX } from 'lucide-react';
import { useMemo, useRef, type ReactNode } from 'react';
import { Avatar } from '../../account/avatar/Avatar';
import type { FriendRequest, User } from '../../messaging/api';
import { useChatSelector, type ChatStoreValue } from '../../messaging/store';
import { useRowActions } from '../../kit';
import { MOTION_DURATIONS, MOTION_EASES, prefersReducedMotion } from '../../theme/motion';
import { relationOf, userHandleLine } from '../relation';
import { useUserSearch } from '../useUserSearch';
import { RowError } from './RowError';

const searchRowId = (userId: string) => `user:${userId}`;

/** Fades a request row out while it rises, and resolves once that is done. */
function leaveRow(row: HTMLElement | null): Promise<void> {
  if (!row || prefersReducedMotion()) return Promise.resolve();
  return new Promise((resolve) => {
    gsap.to(row, { opacity: 0, y: -8, duration: MOTION_DURATIONS.s, ease: MOTION_EASES.out, onComplete: resolve });
  });
}

function restoreRow(row: HTMLElement | null) {
  if (!row) return;
  gsap.killTweensOf(row);
  gsap.set(row, { clearProps: 'opacity,transform' });
}

function PersonCells({ user, note, error }: { user: User; note?: string | null; error?: string }) {
  return (
    <>
      <Avatar name={user.name} color={user.avatarColor} userId={user.id} size={36} online={user.online} />
      <div className="ct-request-body">
        <div className="ct-request-name">{user.name}</div>
        <div className="ct-request-line">{userHandleLine(user)}</div>
        {note ? <div className="ct-request-note">附言：{note}</div> : null}
        <RowError text={error} />
      </div>
    </>
  );
}

const pickNewFriends = (s: ChatStoreValue) => ({
  friends: s.friends,
  meId: s.meId,
  incoming: s.incoming,
  outgoing: s.outgoing,
  searchUsers: s.searchUsers,
  sendFriendRequest: s.sendFriendRequest,
  acceptRequest: s.acceptRequest,
  declineRequest: s.declineRequest,
});

/** Finding people to add, and the friend requests received and sent. */
export function NewFriendsView() {
  const { friends, meId, incoming, outgoing, searchUsers, sendFriendRequest, acceptRequest, declineRequest } =
    useChatSelector(pickNewFriends);
  const search = useUserSearch(searchUsers);
  const { busy, rowErrors, run } = useRowActions();
  const rowElements = useRef(new Map<string, HTMLDivElement>());
  const friendIds = useMemo(() => new Set(friends.map((friend) => friend.id)), [friends]);
  const canSearch = search.query.trim() !== '' && !search.searching;

  const accept = (request: FriendRequest) =>
    run(request.id, async () => {
      const row = rowElements.current.get(request.id) ?? null;
      await leaveRow(row);
      try {
        await acceptRequest(request.id);
      } catch (failure) {
        restoreRow(row);
        throw failure;
      }
    });

  const keepRow = (id: string) => (element: HTMLDivElement | null) => {
    if (element) rowElements.current.set(id, element);
    else rowElements.current.delete(id);
  };

  const hitAction = (user: User) => {
    const rowId = searchRowId(user.id);
    const rowBusy = busy[rowId] === true;
    switch (relationOf(user, meId, friendIds, incoming, outgoing)) {
      case 'self':
        return <span className="kit-tag ct-tag">这是你自己</span>;
      case 'friend':
        return <span className="kit-tag ct-tag">已是好友</span>;
      case 'outgoing':
        return <span className="kit-tag ct-tag">已发送</span>;
      case 'incoming': {
        const request = incoming.find((candidate) => candidate.from.id === user.id);
        return (
          <button
            type="button"
            className="btn-primary"
            disabled={rowBusy || !request}
            onClick={() => request && void run(rowId, () => acceptRequest(request.id))}
          >
            同意
          </button>
        );
      }
      case 'none':
        return (
          <button
            type="button"
            className="btn-primary"
            disabled={rowBusy}
            onClick={() => void run(rowId, () => sendFriendRequest(user.id))}
          >
            添加好友
          </button>
        );
      default:
        return null;
    }
  };

  let results: ReactNode = null;
  if (search.searching) results = <div className="ct-muted-line">搜索中…</div>;
  else if (search.error) results = <RowError text={search.error} />;
  else if (search.hits?.length === 0) {
    results = (
      <div className="kit-empty ct-empty ct-empty-small">
        <UserRoundX size={32} className="ct-empty-icon" />
        <div>未找到匹配的用户</div>
      </div>
    );
  } else if (search.hits) {
    results = search.hits.map((user) => (
      <div key={user.id} className="ct-request-row" data-user-id={user.id}>
        <PersonCells user={user} error={rowErrors[searchRowId(user.id)]} />
        <div className="ct-request-actions">{hitAction(user)}</div>
      </div>
    ));
  }

  return (
    <div className="ct-new-friends">
      <div className="ct-search-bar">
        <div className="ct-search-field">
          <Search size={14} />
          {/* The view is where 添加好友 leads: the keyboard starts in the search. */}
          <input
            autoFocus
            className="kit-input"
            placeholder="输入用户名 / 邮箱，回车搜索"
            value={search.query}
            onChange={(event) => {
              search.setQuery(event.target.value);
              if (event.target.value === '') search.reset();
            }}
            onKeyDown={(event) => {
              if (event.key === 'Enter' && !event.nativeEvent.isComposing && canSearch) void search.search();
            }}
          />
        </div>
        <button type="button" className="btn-primary" disabled={!canSearch} onClick={() => void search.search()}>
          {search.searching ? '搜索中…' : '搜索'}
        </button>
      </div>

      {search.searching || search.hits !== null ? (
        <section className="ct-section">
          <div className="ct-section-title">搜索结果</div>
          {results}
        </section>
      ) : null}

      <section className="ct-section">
        <div className="ct-section-title">收到的申请{incoming.length > 0 ? `（${incoming.length}）` : ''}</div>
        {incoming.length === 0 ? (
          <div className="ct-muted-line">暂无收到的好友申请</div>
        ) : (
          incoming.map((request) => {
            const rowBusy = busy[request.id] === true;
            return (
              <div key={request.id} className="ct-request-row" ref={keepRow(request.id)} data-request-id={request.id}>
                <PersonCells user={request.from} note={request.message} error={rowErrors[request.id]} />
                <div className="ct-request-actions">
                  <button type="button" className="btn-primary" disabled={rowBusy} onClick={() => void accept(request)}>
                    同意
                  </button>
                  <button
                    type="button"
                    className="btn-plain"
                    disabled={rowBusy}
                    onClick={() => void run(request.id, () => declineRequest(request.id))}
                  >
                    拒绝
                  </button>
                </div>
              </div>
            );
          })
        )}
      </section>

      <section className="ct-section">
        <div className="ct-section-title">我发出的申请</div>
        {outgoing.length === 0 ? (
          <div className="ct-muted-line">暂无发出的申请</div>
        ) : (
          outgoing.map((request) => (
            <div key={request.id} className="ct-request-row" data-request-id={request.id}>
              <PersonCells user={request.to} />
              <div className="ct-request-actions">
                <span className="kit-tag ct-tag">等待验证</span>
              </div>
            </div>
          ))
        )}
      </section>
    </div>
  );
}
