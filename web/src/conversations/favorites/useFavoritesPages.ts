import { useCallback, useRef, useState } from 'react';
import { apiGetFavorites } from '../../messaging/api';
import {
  FAVORITES_PAGE_SIZE,
  NO_PAGES,
  withoutFavorite,
  withPage,
  type FavoritesPages,
} from './favoritesRules';

export interface FavoritesPaging {
  pages: FavoritesPages;
  /** The first page without `before`, else the page before that seq. */
  load: (before?: number) => void;
  /** Forgets the list; answers still on their way are dropped. */
  clear: () => void;
  remove: (favoriteId: string) => void;
}

export function useFavoritesPages(): FavoritesPaging {
  const [pages, setPages] = useState<FavoritesPages>(NO_PAGES);
  const requests = useRef(0);

  const load = useCallback((before?: number) => {
    const request = ++requests.current;
    setPages((current) => ({ ...current, loading: true, failed: false }));
    const later = before !== undefined;
    apiGetFavorites({ limit: FAVORITES_PAGE_SIZE, ...(later ? { before } : {}) }).then(
      ({ favorites, hasMore }) => {
        if (request === requests.current) setPages((current) => withPage(current, favorites, hasMore, later));
      },
      () => {
        if (request === requests.current) setPages((current) => ({ ...current, loading: false, failed: true }));
      },
    );
  }, []);

  const clear = useCallback(() => {
    requests.current += 1;
    setPages(NO_PAGES);
  }, []);

  const remove = useCallback((favoriteId: string) => setPages((current) => withoutFavorite(current, favoriteId)), []);

  return { pages, load, clear, remove };
}
