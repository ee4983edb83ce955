// The feed's state and the calls behind it: first page, refresh, older pages, live posts, and the
// card actions. Every callback keeps its identity (the like toggle changes only with `me`), so a
// change to one post re-renders only that post's card.

import { useCallback, useEffect, useRef, useState } from 'react';
import {
  apiAddMomentComment,
  apiDeleteMoment,
  apiDeleteMomentComment,
  apiGetMoments,
  apiLikeMoment,
  apiUnlikeMoment,
  type MomentPost,
  type User,
  type WsEvent,
} from '../messaging';
import {
  errorText,
  FEED_LOAD_FAILED,
  likerOf,
  MOMENTS_PAGE_SIZE,
  olderPageCursor,
  withComment,
  withLikeState,
  withOlderPosts,
  withoutComment,
  withoutPost,
  withPostChanged,
  withPostOnTop,
} from './feedRules';

export interface MomentsFeed {
  posts: readonly MomentPost[];
  hasMore: boolean;
  loading: boolean;
  loadingMore: boolean;
  refreshing: boolean;
  error: string | null;
  refresh(): void;
  retry(): void;
  loadOlder(): void;
  addPublished(post: MomentPost): void;
  toggleLike(post: MomentPost): void;
  deletePost(postId: string): Promise<void>;
  addComment(postId: string, text: string, replyToId: string | null): Promise<void>;
  deleteComment(postId: string, commentId: string): Promise<void>;
}

type Subscribe = (listener: (event: WsEvent) => void) => () => void;

/** A page whose posts are not a list reads as empty rather than breaking the feed. */
function postsOf(page: { posts?: unknown }): readonly MomentPost[] {
  return Array.isArray(page.posts) ? (page.posts as MomentPost[]) : [];
}

export function useMomentsFeed(me: User | null, onWsEvent: Subscribe): MomentsFeed {
  const [posts, setPosts] = useState<readonly MomentPost[]>([]);
  const [hasMore, setHasMore] = useState(false);
  const [loading, setLoading] = useState(true);
  const [loadingMore, setLoadingMore] = useState(false);
  const [refreshing, setRefreshing] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const postsRef = useRef(posts);
  postsRef.current = posts;
  const mounted = useRef(true);
  const busy = useRef({ refreshing: false, loadingMore: false });

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const loadFirstPage = useCallback(async () => {
    try {
      const page = await apiGetMoments({ limit: MOMENTS_PAGE_SIZE });
      if (!mounted.current) return;
      setPosts(postsOf(page));
      setHasMore(page.hasMore === true);
      setError(null);
    } catch (failure) {
      if (!mounted.current) return;
      setError(errorText(failure, FEED_LOAD_FAILED));
    } finally {
      if (mounted.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    void loadFirstPage();
  }, [loadFirstPage]);

  useEffect(
    () =>
      onWsEvent((event) => {
        if (event.type === 'moment.new') setPosts((held) => withPostOnTop(held, event.post));
        else if (event.type === 'reconnected') void loadFirstPage();
      }),
    [onWsEvent, loadFirstPage],
  );

  const refresh = useCallback(() => {
    if (busy.current.refreshing) return;
    busy.current.refreshing = true;
    setRefreshing(true);
    void loadFirstPage().finally(() => {
      busy.current.refreshing = false;
      if (mounted.current) setRefreshing(false);
    });
  }, [loadFirstPage]);

  const retry = useCallback(() => {
    setLoading(true);
    void loadFirstPage();
  }, [loadFirstPage]);

  const loadOlder = useCallback(() => {
    const before = olderPageCursor(postsRef.current);
    if (busy.current.loadingMore || before === null) return;
    busy.current.loadingMore = true;
    setLoadingMore(true);
    apiGetMoments({ before, limit: MOMENTS_PAGE_SIZE })
      .then((page) => {
        if (!mounted.current) return;
        setPosts((held) => withOlderPosts(held, postsOf(page)));
        setHasMore(page.hasMore === true);
      })
      // A failed page only brings the button back.
      .catch(() => undefined)
      .finally(() => {
        busy.current.loadingMore = false;
        if (mounted.current) setLoadingMore(false);
      });
  }, []);

  const addPublished = useCallback((post: MomentPost) => setPosts((held) => withPostOnTop(held, post)), []);

  const toggleLike = useCallback(
    (post: MomentPost) => {
      if (!me) return;
      const wasLiked = post.likedByMe;
      const liker = likerOf(me);
      const apply = (liked: boolean) =>
        setPosts((held) => withPostChanged(held, post.id, (current) => withLikeState(current, liked, liker)));
      apply(!wasLiked);
      (wasLiked ? apiUnlikeMoment : apiLikeMoment)(post.id).catch(() => {
        if (mounted.current) apply(wasLiked);
      });
    },
    [me],
  );

  const deletePost = useCallback(async (postId: string) => {
    await apiDeleteMoment(postId);
    if (mounted.current) setPosts((held) => withoutPost(held, postId));
  }, []);

  const addComment = useCallback(async (postId: string, text: string, replyToId: string | null) => {
    const { comment } = await apiAddMomentComment(postId, text, replyToId);
    if (mounted.current) setPosts((held) => withPostChanged(held, postId, (post) => withComment(post, comment)));
  }, []);

  const deleteComment = useCallback(async (postId: string, commentId: string) => {
    await apiDeleteMomentComment(postId, commentId);
    if (mounted.current) setPosts((held) => withPostChanged(held, postId, (post) => withoutComment(post, commentId)));
  }, []);

  return {
    posts,
    hasMore,
    loading,
    loadingMore,
    refreshing,
    error,
    refresh,
    retry,
    loadOlder,
    addPublished,
    toggleLike,
    deletePost,
    addComment,
    deleteComment,
  };
}
