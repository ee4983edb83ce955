// Paging of the favourites list as plain functions: which page comes next, when scrolling asks
// for it, and what the list and its "more" link show.

import type { Favorite } from '../../messaging/api';

export const FAVORITES_PAGE_SIZE = 20;
/** Scrolling this close to the bottom asks for the next page. */
export const NEAR_BOTTOM_PX = 48;

export interface FavoritesPages {
  /** Null until the first page arrives. */
  list: readonly Favorite[] | null;
  hasMore: boolean;
  loading: boolean;
  failed: boolean;
}

export const NO_PAGES: FavoritesPages = { list: null, hasMore: false, loading: false, failed: false };

export interface ScrollMetrics {
  scrollTop: number;
  scrollHeight: number;
  clientHeight: number;
}

/** The `before` of the page after the held entries. */
export function nextBefore(list: readonly Favorite[]): number | undefined {
  return list[list.length - 1]?.seq;
}

export function shouldLoadMore(metrics: ScrollMetrics, pages: FavoritesPages): boolean {
  const distance = metrics.scrollHeight - metrics.scrollTop - metrics.clientHeight;
  return distance <= NEAR_BOTTOM_PX && pages.hasMore && !pages.loading && (pages.list?.length ?? 0) > 0;
}

/** A first page replaces the list, a later one is appended. */
export function withPage(
  pages: FavoritesPages,
  favorites: readonly Favorite[],
  hasMore: boolean,
  later: boolean,
): FavoritesPages {
  const list = later ? [...(pages.list ?? []), ...favorites] : [...favorites];
  return { list, hasMore, loading: false, failed: false };
}

export function withoutFavorite(pages: FavoritesPages, favoriteId: string): FavoritesPages {
  if (!pages.list) return pages;
  return { ...pages, list: pages.list.filter((favorite) => favorite.id !== favoriteId) };
}

export function moreLinkText(pages: FavoritesPages): string {
  if (pages.loading) return '加载中…';
  return pages.failed ? '加载失败，点击重试' : '加载更多';
}
