import { describe, expect, it } from 'vitest';
import { ApiError } from '../messaging';
import {
  errorText,
  FEED_LOAD_FAILED,
  olderPageCursor,
  withComment,
  withLikeState,
  withOlderPosts,
  withoutComment,
  withPostChanged,
  withPostOnTop,
} from './feedRules';
import { CHEN, comment, ME_REF, post, ZHOU } from './fixtures.test-support';

const ids = (posts: readonly { id: string }[]) => posts.map((entry) => entry.id);

describe('inserting posts', () => {
  const feed = [post('p3', 3), post('p2', 2)];

  it('puts a new post on top but never a second copy of one held', () => {
    expect(ids(withPostOnTop(feed, post('p4', 4)))).toEqual(['p4', 'p3', 'p2']);
    expect(withPostOnTop(feed, post('p2', 2, { text: 'again' }))).toBe(feed);
  });

  it('appends an older page in the order received, skipping posts already held or repeated', () => {
    const older = [post('p2', 2), post('p1', 1), post('p1', 1), post('p0', 0)];
    expect(ids(withOlderPosts(feed, older))).toEqual(['p3', 'p2', 'p1', 'p0']);
    expect(withOlderPosts(feed, [post('p3', 3)])).toBe(feed);
  });

  it.each([
    ['no posts', [], null],
    ['the last post shown', [post('p9', 9), post('p4', 4)], 4],
  ])('pages older from %s', (_name, posts, cursor) => {
    expect(olderPageCursor(posts)).toBe(cursor);
  });

  it('changes only the post named, and keeps the list when there is none', () => {
    const changed = withPostChanged(feed, 'p2', (entry) => ({ ...entry, text: '改' }));
    expect(changed.map((entry) => entry.text)).toEqual(['动态 p3', '改']);
    expect(changed[0]).toBe(feed[0]);
    expect(withPostChanged(feed, 'gone', (entry) => entry)).toBe(feed);
  });
});

describe('likes', () => {
  it.each([
    ['liking adds me once', post('p', 1, { likes: [CHEN] }), true, [CHEN.id, ME_REF.id]],
    ['liking again keeps the one entry', post('p', 1, { likes: [ME_REF, CHEN] }), true, [ME_REF.id, CHEN.id]],
    ['un-liking removes every entry of mine', post('p', 1, { likes: [ME_REF, CHEN, ME_REF] }), false, [CHEN.id]],
    ['un-liking without an entry keeps the others', post('p', 1, { likes: [ZHOU] }), false, [ZHOU.id]],
  ])('%s', (_name, before, liked, likerIds) => {
    const after = withLikeState(before, liked, ME_REF);
    expect(after.likedByMe).toBe(liked);
    expect(after.likes.map((like) => like.id)).toEqual(likerIds);
  });

  it('returns to the remembered state after a failed toggle', () => {
    const start = post('p', 1, { likes: [CHEN], likedByMe: false });
    const rolledBack = withLikeState(withLikeState(start, true, ME_REF), false, ME_REF);
    expect(rolledBack).toEqual(start);
  });
});

describe('comments', () => {
  const first = comment('c1', CHEN, '好看');

  it('adds the server comment once, however often its answer arrives', () => {
    const once = withComment(post('p', 1), first);
    expect(withComment(once, { ...first })).toBe(once);
    expect(once.comments).toEqual([first]);
  });

  it('removes only the comment named', () => {
    const second = comment('c2', ZHOU, '同意', CHEN);
    expect(withoutComment(post('p', 1, { comments: [first, second] }), 'c1').comments).toEqual([second]);
  });
});

describe('error texts', () => {
  it.each([
    ['the server message', new ApiError(500, 'X', '服务忙'), '服务忙'],
    ['the fallback for an empty message', new ApiError(500, 'X', ''), FEED_LOAD_FAILED],
    ['the fallback for something not an error', 'boom', FEED_LOAD_FAILED],
  ])('shows %s', (_name, error, shown) => {
    expect(errorText(error, FEED_LOAD_FAILED)).toBe(shown);
  });
});
