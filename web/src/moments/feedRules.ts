// How the feed's list changes: insertions without duplicates, older pages, likes and comments.

import type { MomentComment, MomentPost, User, UserRef } from '../messaging/api';

export const MOMENTS_PAGE_SIZE = 20;
export const FEED_LOAD_FAILED = '加载失败';
export const COMMENT_FAILED = '评论失败，请重试';
export const PUBLISH_FAILED = '发布失败，请重试';

/** The error's own message, else the fallback text. */
export function errorText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message !== '' ? error.message : fallback;
}

/** A live or freshly published post goes first, unless the feed already holds it. */
export function withPostOnTop(posts: readonly MomentPost[], post: MomentPost): readonly MomentPost[] {
  return posts.some((held) => held.id === post.id) ? posts : [post, ...posts];
}

/** An older page goes after the list, in the order received, without the posts already held. */
export function withOlderPosts(posts: readonly MomentPost[], older: readonly MomentPost[]): readonly MomentPost[] {
  const held = new Set(posts.map((post) => post.id));
  const fresh = older.filter((post) => {
    if (held.has(post.id)) return false;
    held.add(post.id);
    return true;
  });
  return fresh.length === 0 ? posts : [...posts, ...fresh];
}

/** The `before` of the next older page: the seq of the last post shown; null with no posts. */
export function olderPageCursor(posts: readonly MomentPost[]): number | null {
  return posts.length === 0 ? null : posts[posts.length - 1]!.seq;
}

export function withoutPost(posts: readonly MomentPost[], postId: string): readonly MomentPost[] {
  return posts.filter((post) => post.id !== postId);
}

/** Applies `change` to the post with this id; the list keeps its identity when there is none. */
export function withPostChanged(
  posts: readonly MomentPost[],
  postId: string,
  change: (post: MomentPost) => MomentPost,
): readonly MomentPost[] {
  const index = posts.findIndex((post) => post.id === postId);
  if (index < 0) return posts;
  const next = [...posts];
  next[index] = change(posts[index]!);
  return next;
}

export function likerOf(me: User): UserRef {
  return { id: me.id, name: me.name, avatarColor: me.avatarColor, online: me.online };
}

/** The post as liked (or not) by me: one entry of mine in the likers when liked, none when not. */
export function withLikeState(post: MomentPost, liked: boolean, me: UserRef): MomentPost {
  const others = post.likes.filter((like) => like.id !== me.id);
  if (liked) {
    const likes = others.length === post.likes.length ? [...post.likes, me] : post.likes;
    return { ...post, likedByMe: true, likes };
  }
  return { ...post, likedByMe: false, likes: others };
}

export function withComment(post: MomentPost, comment: MomentComment): MomentPost {
  if (post.comments.some((held) => held.id === comment.id)) return post;
  return { ...post, comments: [...post.comments, comment] };
}

export function withoutComment(post: MomentPost, commentId: string): MomentPost {
  return { ...post, comments: post.comments.filter((comment) => comment.id !== commentId) };
}
