import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderInStore } from '../conversations/storeFakes.test-support';
import { ApiError, type MomentPost } from '../messaging';
import { finishExits, resetMotionStub } from '../kit/motionStub.test-support';
import { CHEN, comment, ME_REF, post, ZHOU } from './fixtures.test-support';
import { fakeMomentsStore, type FakeMomentsStore } from './momentsFakes.test-support';
import { MomentsPage } from './MomentsPage';
import { deferred } from '../deferred.test-support';

const motion = vi.hoisted(() => ({ slideUp: vi.fn() }));
vi.mock('../theme/motion', async () => ({
  ...(await vi.importActual<object>('../theme/motion')),
  ...(await import('../kit/motionStub.test-support')).motionStub,
  slideUp: motion.slideUp,
  prefersReducedMotion: () => true,
}));
vi.mock('../account/avatar/Avatar', () => ({ Avatar: ({ name }: { name: string }) => <span>{name}</span> }));

const api = vi.hoisted(() => ({
  apiGetMoments: vi.fn(),
  apiCreateMoment: vi.fn(),
  apiDeleteMoment: vi.fn(),
  apiLikeMoment: vi.fn(),
  apiUnlikeMoment: vi.fn(),
  apiAddMomentComment: vi.fn(),
  apiDeleteMomentComment: vi.fn(),
}));
vi.mock('../messaging/api/endpoints/moments', () => api);

/** A promise the test settles by hand. */
const page = (posts: MomentPost[], hasMore = false) => ({ posts, hasMore });

function renderPage(store: FakeMomentsStore, active = true) {
  const rendered = renderInStore(<MomentsPage active={active} />, store.value);
  return {
    setActive: (next: boolean, value = store.value) => rendered.rerender(<MomentsPage active={next} />, value),
  };
}

const cards = () => [...document.querySelectorAll<HTMLElement>('.moments-post')];
const cardIds = () => cards().map((card) => card.dataset.postId);
const card = (id: string) => document.querySelector<HTMLElement>(`.moments-post[data-post-id="${id}"]`)!;
const feedLoaded = () => waitFor(() => expect(screen.queryByText('正在加载动态…')).toBeNull());

beforeEach(() => {
  resetMotionStub();
  motion.slideUp.mockClear();
  for (const fn of Object.values(api)) fn.mockReset();
  api.apiGetMoments.mockResolvedValue(page([]));
});
afterEach(cleanup);

describe('the feed', () => {
  it('loads the first page, pages older posts without duplicates and ends with the last page', async () => {
    const first = Array.from({ length: 20 }, (_, index) => post(`p${40 - index}`, 40 - index));
    api.apiGetMoments.mockResolvedValueOnce(page(first, true));
    renderPage(fakeMomentsStore());
    expect(screen.getByText('正在加载动态…')).toBeTruthy();
    await feedLoaded();
    expect(api.apiGetMoments).toHaveBeenCalledWith({ limit: 20 });
    expect(cards()).toHaveLength(20);

    const older = deferred<{ posts: MomentPost[]; hasMore: boolean }>();
    api.apiGetMoments.mockReturnValueOnce(older.promise);
    fireEvent.click(screen.getByText('查看更早动态'));
    const busy = screen.getByText('加载中…') as HTMLButtonElement;
    expect(busy.disabled).toBe(true);
    expect(api.apiGetMoments).toHaveBeenLastCalledWith({ before: 21, limit: 20 });
    await act(async () => older.resolve(page([post('p21', 21), post('p20', 20), post('p19', 19)], false)));
    expect(cardIds().slice(-3)).toEqual(['p21', 'p20', 'p19']);
    expect(cards()).toHaveLength(22);
    expect(screen.getByText('没有更多动态了')).toBeTruthy();
  });

  it('brings the paging button back when an older page fails', async () => {
    api.apiGetMoments.mockResolvedValueOnce(page([post('p2', 2)], true)).mockRejectedValueOnce(new ApiError(0, 'NETWORK_ERROR', '断网'));
    renderPage(fakeMomentsStore());
    await feedLoaded();
    fireEvent.click(screen.getByText('查看更早动态'));
    await waitFor(() => expect((screen.getByText('查看更早动态') as HTMLButtonElement).disabled).toBe(false));
    expect(cardIds()).toEqual(['p2']);
  });

  it.each([
    ['the server message', new ApiError(500, 'X', '服务维护中'), '服务维护中'],
    ['加载失败 without one', new ApiError(500, 'X', ''), '加载失败'],
  ])('shows %s when the first page fails, and 重试 loads again', async (_name, failure, shown) => {
    api.apiGetMoments.mockRejectedValueOnce(failure).mockResolvedValueOnce(page([post('p1', 1)]));
    renderPage(fakeMomentsStore());
    await screen.findByText(shown);
    fireEvent.click(screen.getByText('重试'));
    expect(screen.getByText('正在加载动态…')).toBeTruthy();
    await feedLoaded();
    expect(cardIds()).toEqual(['p1']);
  });

  it('says so when there are no posts', async () => {
    renderPage(fakeMomentsStore());
    expect(await screen.findByText('还没有动态，发布第一条动态吧')).toBeTruthy();
  });

  it('keeps the posts when a refresh fails, and disables the button while it runs', async () => {
    api.apiGetMoments.mockResolvedValueOnce(page([post('p1', 1)]));
    renderPage(fakeMomentsStore());
    await feedLoaded();
    const refreshing = deferred<never>();
    api.apiGetMoments.mockReturnValueOnce(refreshing.promise);
    const button = screen.getByTitle('刷新') as HTMLButtonElement;
    fireEvent.click(button);
    expect(button.disabled).toBe(true);
    expect(button.classList.contains('moments-refreshing')).toBe(true);
    await act(async () => refreshing.reject(new ApiError(500, 'X', '坏了')));
    expect(button.disabled).toBe(false);
    expect(cardIds()).toEqual(['p1']);
    expect(screen.queryByText('坏了')).toBeNull();
  });

  it('puts live posts on top once, and reloads after a reconnection', async () => {
    const store = fakeMomentsStore();
    api.apiGetMoments.mockResolvedValueOnce(page([post('p1', 1)]));
    renderPage(store);
    await feedLoaded();
    act(() => store.emit({ type: 'moment.new', post: post('p2', 2) }));
    act(() => store.emit({ type: 'moment.new', post: post('p2', 2) }));
    expect(cardIds()).toEqual(['p2', 'p1']);

    api.apiGetMoments.mockResolvedValueOnce(page([post('p9', 9)]));
    act(() => store.emit({ type: 'reconnected' }));
    await waitFor(() => expect(cardIds()).toEqual(['p9']));
  });
});

describe('the rail badge', () => {
  it('is cleared while the pane is shown and left alone while it is hidden', async () => {
    const store = fakeMomentsStore();
    const clear = store.value.clearMomentsBadge as ReturnType<typeof vi.fn>;
    const view = renderPage(store, false);
    await feedLoaded();
    view.setActive(false, { ...store.value, momentsBadge: 2 });
    expect(clear).not.toHaveBeenCalled();
    view.setActive(true, { ...store.value, momentsBadge: 2 });
    expect(clear).toHaveBeenCalledTimes(1);
    view.setActive(true, { ...store.value, momentsBadge: 1 });
    expect(clear).toHaveBeenCalledTimes(2);
  });
});

describe('entry animation', () => {
  it('runs once on opening, then only for new posts on top; posts that came while hidden do not animate', async () => {
    const store = fakeMomentsStore();
    api.apiGetMoments.mockResolvedValueOnce(page(Array.from({ length: 10 }, (_, index) => post(`p${index}`, 100 - index))));
    const view = renderPage(store, false);
    await feedLoaded();
    expect(motion.slideUp).not.toHaveBeenCalled();

    view.setActive(true);
    expect(motion.slideUp).toHaveBeenCalledTimes(1);
    expect(motion.slideUp.mock.calls[0]![0]).toHaveLength(8);
    expect(motion.slideUp.mock.calls[0]!.slice(1)).toEqual([8, 0.04]);

    act(() => store.emit({ type: 'moment.new', post: post('live', 200) }));
    expect(motion.slideUp).toHaveBeenCalledTimes(2);
    expect(motion.slideUp.mock.calls[1]![0]).toEqual([card('live')]);
    expect(motion.slideUp.mock.calls[1]!.slice(1)).toEqual([8, 0]);

    view.setActive(false);
    act(() => store.emit({ type: 'moment.new', post: post('hidden', 300) }));
    view.setActive(true);
    expect(cardIds()[0]).toBe('hidden');
    expect(motion.slideUp).toHaveBeenCalledTimes(2);
  });
});

describe('likes', () => {
  it('fills the heart at once and empties it again when the request fails', async () => {
    api.apiGetMoments.mockResolvedValueOnce(page([post('p1', 1, { likes: [CHEN] })]));
    const failing = deferred<unknown>();
    api.apiLikeMoment.mockReturnValueOnce(failing.promise);
    renderPage(fakeMomentsStore());
    await feedLoaded();
    fireEvent.click(screen.getByTitle('点赞'));
    const liked = screen.getByTitle('取消点赞');
    expect(liked.classList.contains('liked')).toBe(true);
    expect(liked.textContent).toBe('2');
    expect(card('p1').querySelector('.moments-likes')!.textContent).toBe('陈浩然、林晓雨');
    expect(api.apiLikeMoment).toHaveBeenCalledWith('p1');
    await act(async () => failing.reject(new ApiError(0, 'NETWORK_ERROR', '断网')));
    expect(screen.getByTitle('点赞').textContent).toBe('1');
    expect(card('p1').querySelector('.moments-likes')!.textContent).toBe('陈浩然');
  });

  it('un-liking removes every entry of mine from the likers', async () => {
    api.apiGetMoments.mockResolvedValueOnce(page([post('p1', 1, { likedByMe: true, likes: [ME_REF, ZHOU, ME_REF] })]));
    api.apiUnlikeMoment.mockResolvedValueOnce(null);
    renderPage(fakeMomentsStore());
    await feedLoaded();
    fireEvent.click(screen.getByTitle('取消点赞'));
    expect(api.apiUnlikeMoment).toHaveBeenCalledWith('p1');
    expect(card('p1').querySelector('.moments-likes')!.textContent).toBe('周梦琪');
  });
});

describe('comments', () => {
  const withComments = () =>
    post('p1', 1, { comments: [comment('c1', ZHOU, '好看'), comment('c2', CHEN, '谢谢', ZHOU), comment('c3', ME_REF, '我也觉得')] });

  it('reads replies with remarks for both names', async () => {
    api.apiGetMoments.mockResolvedValueOnce(page([withComments()]));
    renderPage(fakeMomentsStore({ remarks: { [CHEN.id]: '浩然（前端）', [ZHOU.id]: '梦琪' } }));
    await feedLoaded();
    const rows = [...card('p1').querySelectorAll('.moments-comment')].map((row) => row.textContent);
    expect(rows).toEqual(['梦琪：好看', '浩然（前端） 回复 梦琪：谢谢', '林晓雨：我也觉得删除']);
  });

  it('offers 删除 only on my comments, or on every comment under my post', async () => {
    api.apiGetMoments.mockResolvedValueOnce(page([withComments(), { ...withComments(), id: 'mine', seq: 2, author: ME_REF }]));
    renderPage(fakeMomentsStore());
    await feedLoaded();
    const deletable = (id: string) =>
      [...card(id).querySelectorAll('.moments-comment')].map((row) => row.querySelector('.moments-comment-del') !== null);
    expect(deletable('p1')).toEqual([false, false, true]);
    expect(deletable('mine')).toEqual([true, true, true]);
  });

  it('answers a comment, with Escape dropping the target first and closing the box second', async () => {
    api.apiGetMoments.mockResolvedValueOnce(page([withComments()]));
    renderPage(fakeMomentsStore());
    await feedLoaded();
    fireEvent.click(within(card('p1')).getByText('好看'));
    const input = card('p1').querySelector('input')!;
    expect(input.placeholder).toBe('回复 周梦琪：');
    fireEvent.keyDown(input, { key: 'Escape' });
    expect(input.placeholder).toBe('评论…');
    fireEvent.keyDown(input, { key: 'Escape' });
    expect(card('p1').querySelector('input')).toBeNull();
  });

  it('sends with Enter, adds the server comment once and closes the box', async () => {
    api.apiGetMoments.mockResolvedValueOnce(page([withComments()]));
    const answer = comment('c9', ME_REF, '同意', ZHOU);
    api.apiAddMomentComment.mockResolvedValueOnce({ comment: answer });
    renderPage(fakeMomentsStore());
    await feedLoaded();
    fireEvent.click(within(card('p1')).getByText('好看'));
    const input = card('p1').querySelector('input')!;
    const send = within(card('p1')).getByText('发送') as HTMLButtonElement;
    fireEvent.change(input, { target: { value: '   ' } });
    expect(send.disabled).toBe(true);
    fireEvent.change(input, { target: { value: '  同意  ' } });
    fireEvent.keyDown(input, { key: 'Enter', isComposing: true });
    expect(api.apiAddMomentComment).not.toHaveBeenCalled();
    fireEvent.keyDown(input, { key: 'Enter' });
    expect(api.apiAddMomentComment).toHaveBeenCalledWith('p1', '同意', 'c1');
    await waitFor(() => expect(card('p1').querySelector('input')).toBeNull());
    expect(card('p1').querySelectorAll('.moments-comment')).toHaveLength(4);
    expect(card('p1').querySelectorAll('.moments-comment')[3]!.textContent).toContain('林晓雨 回复 周梦琪：同意');
  });

  it.each([
    ['the server message', new ApiError(400, 'TEXT_TOO_LONG', '评论最多 500 个字'), '评论最多 500 个字'],
    ['the fallback', new ApiError(500, 'X', ''), '评论失败，请重试'],
  ])('shows %s when a comment fails and keeps the typed text and the target', async (_name, failure, shown) => {
    api.apiGetMoments.mockResolvedValueOnce(page([withComments()]));
    api.apiAddMomentComment.mockRejectedValueOnce(failure);
    renderPage(fakeMomentsStore());
    await feedLoaded();
    fireEvent.click(within(card('p1')).getByText('好看'));
    const input = card('p1').querySelector('input')!;
    fireEvent.change(input, { target: { value: '再试' } });
    fireEvent.click(within(card('p1')).getByText('发送'));
    expect(within(card('p1')).getByText('发送中…')).toBeTruthy();
    expect(await within(card('p1')).findByText(shown)).toBeTruthy();
    expect(input.value).toBe('再试');
    expect(input.placeholder).toBe('回复 周梦琪：');
  });

  it('limits a comment to 500 characters, whole emoji counting one each', async () => {
    api.apiGetMoments.mockResolvedValueOnce(page([withComments()]));
    renderPage(fakeMomentsStore());
    await feedLoaded();
    fireEvent.click(within(card('p1')).getByText('好看'));
    const input = card('p1').querySelector('input')!;
    const emoji = '😀'.repeat(500);
    fireEvent.change(input, { target: { value: emoji } });
    expect(input.value).toBe(emoji);
    // A browser cuts a typed or pasted text at the field's own limit, which counts halves of pairs.
    expect(input.maxLength === -1 || input.maxLength >= emoji.length).toBe(true);
    fireEvent.change(input, { target: { value: '' } });
    fireEvent.change(input, { target: { value: `a${'😀'.repeat(500)}` } });
    expect(input.value).toBe(`a${'😀'.repeat(499)}`);
  });

  it('deletes a comment without opening the reply box, and keeps it when the server refuses', async () => {
    api.apiGetMoments.mockResolvedValueOnce(page([withComments()]));
    api.apiDeleteMomentComment.mockRejectedValueOnce(new ApiError(403, 'FORBIDDEN', '不行')).mockResolvedValueOnce(null);
    renderPage(fakeMomentsStore());
    await feedLoaded();
    const remove = () => fireEvent.click(within(card('p1')).getByText('删除'));
    remove();
    await act(async () => undefined);
    expect(card('p1').querySelectorAll('.moments-comment')).toHaveLength(3);
    expect(card('p1').querySelector('input')).toBeNull();
    remove();
    await waitFor(() => expect(card('p1').querySelectorAll('.moments-comment')).toHaveLength(2));
    expect(api.apiDeleteMomentComment).toHaveBeenLastCalledWith('p1', 'c3');
  });
});

describe('deleting a post', () => {
  const openMenu = () => {
    const more = card('mine').querySelector<HTMLButtonElement>('.moments-post-more')!;
    fireEvent.mouseDown(more);
    fireEvent.click(more);
    return more;
  };

  it('offers the menu only on my posts and removes the post the server deleted', async () => {
    api.apiGetMoments.mockResolvedValueOnce(page([post('mine', 2, { author: ME_REF }), post('p1', 1)]));
    const deletion = deferred<unknown>();
    api.apiDeleteMoment.mockReturnValueOnce(deletion.promise);
    renderPage(fakeMomentsStore());
    await feedLoaded();
    expect(card('p1').querySelector('.moments-post-more')).toBeNull();
    const more = openMenu();
    expect(more.classList.contains('active')).toBe(true);
    fireEvent.click(screen.getByRole('menuitem', { name: '删除动态' }));
    finishExits();
    expect(api.apiDeleteMoment).toHaveBeenCalledWith('mine');
    await waitFor(() => expect(more.disabled).toBe(true));
    await act(async () => deletion.resolve(null));
    expect(cardIds()).toEqual(['p1']);
  });

  it('keeps the post when the deletion fails', async () => {
    api.apiGetMoments.mockResolvedValueOnce(page([post('mine', 2, { author: ME_REF })]));
    api.apiDeleteMoment.mockRejectedValueOnce(new ApiError(500, 'X', '坏了'));
    renderPage(fakeMomentsStore());
    await feedLoaded();
    const more = openMenu();
    fireEvent.click(screen.getByRole('menuitem', { name: '删除动态' }));
    finishExits();
    await waitFor(() => expect(more.disabled).toBe(false));
    expect(cardIds()).toEqual(['mine']);
    expect(screen.queryByText('坏了')).toBeNull();
  });
});

describe('names on the card', () => {
  it('takes the author’s remark from the store when it knows them', async () => {
    api.apiGetMoments.mockResolvedValueOnce(page([post('p1', 1), post('p2', 2, { author: ZHOU })]));
    renderPage(fakeMomentsStore({ remarks: { [CHEN.id]: '浩然' } }, [{ ...CHEN, avatarColor: '#00b42a', online: true }]));
    await feedLoaded();
    expect(card('p1').querySelector('.moments-author')!.textContent).toBe('浩然');
    expect(card('p2').querySelector('.moments-author')!.textContent).toBe('周梦琪');
  });
});
