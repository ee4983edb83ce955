// The moments module: the composer above the feed of friends' posts, newest first.

import clsx from 'clsx';
import { Aperture, LoaderCircle, RotateCw } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { useChatSelectorWhile, type ChatStoreValue, type UserView } from '../messaging/store';
import type { Remarks } from './cardRules';
import { MomentCard } from './MomentCard';
import { MomentComposer } from './MomentComposer';
import { useFeedEntryAnimation } from './useFeedEntryAnimation';
import { useMomentsFeed, type MomentsFeed } from './useMomentsFeed';

export interface MomentsPageProps {
  /** True while the shell shows this module. */
  active: boolean;
}

const pickPage = (s: ChatStoreValue) => ({
  me: s.me,
  meId: s.meId,
  getUser: s.getUser,
  remarks: s.remarks,
  onWsEvent: s.onWsEvent,
  momentsBadge: s.momentsBadge,
  clearMomentsBadge: s.clearMomentsBadge,
});

export function MomentsPage({ active }: MomentsPageProps) {
  // Hidden, the page stays mounted but draws no news of users or badges; shown, it catches up.
  const { me, meId, getUser, remarks, onWsEvent, momentsBadge, clearMomentsBadge } = useChatSelectorWhile(active, pickPage);
  const feed = useMomentsFeed(me, onWsEvent);
  const feedRef = useRef<HTMLDivElement>(null);
  useFeedEntryAnimation(feedRef, feed.posts, active, feed.loading);

  // Whatever arrives while the feed is in view has been seen.
  useEffect(() => {
    if (active) clearMomentsBadge();
  }, [active, momentsBadge, clearMomentsBadge]);

  return (
    <div className="kit-pane moments-root">
      <div className="kit-pane-head moments-head">
        <span className="kit-pane-title moments-title">朋友圈</span>
        <button
          type="button"
          className={clsx('icon-btn', feed.refreshing && 'moments-refreshing')}
          title="刷新"
          disabled={feed.refreshing}
          onClick={feed.refresh}
        >
          <RotateCw size={18} />
        </button>
      </div>
      <div className="moments-scroll scroll-area">
        <div ref={feedRef} className="moments-feed">
          <MomentComposer onPublished={feed.addPublished} />
          <FeedBody feed={feed} meId={meId} getUser={getUser} remarks={remarks} />
        </div>
      </div>
    </div>
  );
}

interface FeedBodyProps {
  feed: MomentsFeed;
  meId: string | null;
  getUser: (userId: string) => UserView;
  remarks: Remarks;
}

function FeedBody({ feed, meId, getUser, remarks }: FeedBodyProps) {
  if (feed.loading) {
    return (
      <div className="moments-empty">
        <LoaderCircle size={28} className="moments-spin" />
        <span>正在加载动态…</span>
      </div>
    );
  }
  if (feed.posts.length === 0 && feed.error !== null) {
    return (
      <div className="moments-empty">
        <span>{feed.error}</span>
        <button type="button" className="btn-plain" onClick={feed.retry}>
          重试
        </button>
      </div>
    );
  }
  if (feed.posts.length === 0) {
    return (
      <div className="moments-empty">
        <Aperture size={40} />
        <span>还没有动态，发布第一条动态吧</span>
      </div>
    );
  }
  return (
    <>
      {feed.posts.map((post) => (
        <MomentCard
          key={post.id}
          post={post}
          meId={meId}
          getUser={getUser}
          remarks={remarks}
          onToggleLike={feed.toggleLike}
          onDelete={feed.deletePost}
          onAddComment={feed.addComment}
          onDeleteComment={feed.deleteComment}
        />
      ))}
      {feed.hasMore ? (
        <button type="button" className="moments-more" disabled={feed.loadingMore} onClick={feed.loadOlder}>
          {feed.loadingMore ? '加载中…' : '查看更早动态'}
        </button>
      ) : (
        <div className="moments-end">没有更多动态了</div>
      )}
    </>
  );
}
