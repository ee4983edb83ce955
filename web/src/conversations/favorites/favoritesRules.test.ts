import { describe, expect, it, vi } from 'vitest';
import { ApiError, type Favorite } from '../../messaging/api';
import { moreLinkText, nextBefore, NO_PAGES, shouldLoadMore, withoutFavorite, withPage, type FavoritesPages } from './favoritesRules';
import { saveToFavorites } from './saveFavorite';

const addFavorite = vi.hoisted(() => vi.fn());
vi.mock('../../messaging/api', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  apiAddFavorite: addFavorite,
}));

const favorite = (seq: number): Favorite => ({
  id: `f${seq}`,
  seq,
  createdAt: '2026-12-16T01:00:00.000Z',
  sourceSenderId: 'u_chen',
  type: 'text',
  text: `第 ${seq} 条`,
});

const held = (count: number, extra: Partial<FavoritesPages> = {}): FavoritesPages => ({
  list: Array.from({ length: count }, (_, index) => favorite(100 - index)),
  hasMore: true,
  loading: false,
  failed: false,
  ...extra,
});

describe('favourites paging', () => {
  it.each<[string, { scrollTop: number }, FavoritesPages, boolean]>([
    ['48 px from the bottom', { scrollTop: 552 }, held(20), true],
    ['49 px from the bottom', { scrollTop: 551 }, held(20), false],
    ['at the bottom without more pages', { scrollTop: 600 }, held(20, { hasMore: false }), false],
    ['at the bottom while loading', { scrollTop: 600 }, held(20, { loading: true }), false],
    ['at the bottom of an empty list', { scrollTop: 600 }, held(0), false],
    ['before the first page', { scrollTop: 600 }, { ...NO_PAGES, hasMore: true }, false],
  ])('%s: loads more %s', (_case, { scrollTop }, pages, expected) => {
    expect(shouldLoadMore({ scrollTop, scrollHeight: 1000, clientHeight: 400 }, pages)).toBe(expected);
  });

  it('a first page replaces the list, later ones append, and the next page starts before the last seq', () => {
    const first = withPage(held(3, { loading: true, failed: true }), [favorite(50), favorite(49)], true, false);
    expect(first).toEqual({ list: [favorite(50), favorite(49)], hasMore: true, loading: false, failed: false });
    expect(nextBefore(first.list ?? [])).toBe(49);
    const second = withPage(first, [favorite(48)], false, true);
    expect(second.list?.map((entry) => entry.seq)).toEqual([50, 49, 48]);
    expect(second.hasMore).toBe(false);
    expect(withoutFavorite(second, 'f49').list?.map((entry) => entry.seq)).toEqual([50, 48]);
    expect(nextBefore([])).toBeUndefined();
  });

  it.each<[Partial<FavoritesPages>, string]>([
    [{ loading: true, failed: true }, '加载中…'],
    [{ failed: true }, '加载失败，点击重试'],
    [{}, '加载更多'],
  ])('more link %j reads %s', (flags, text) => {
    expect(moreLinkText(held(1, flags))).toBe(text);
  });
});

describe('saveToFavorites', () => {
  it.each<[string, () => Promise<unknown>, { text: string; ok: boolean }]>([
    ['saved', async () => ({}), { text: '已收藏', ok: true }],
    ['refused', async () => Promise.reject(new ApiError(404, 'NOT_FOUND', '消息不存在')), { text: '消息不存在', ok: false }],
    ['offline', async () => Promise.reject(new TypeError('fetch failed')), { text: '收藏失败，请稍后重试', ok: false }],
  ])('%s', async (_case, reply, notice) => {
    addFavorite.mockImplementationOnce(reply);
    expect(await saveToFavorites('c1', 'm1')).toEqual(notice);
    expect(addFavorite).toHaveBeenLastCalledWith('c1', 'm1');
  });
});
