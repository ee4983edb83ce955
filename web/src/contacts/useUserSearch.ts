// Search state for finding users by exact user name or e-mail; only the latest search's result counts.

import { useCallback, useEffect, useRef, useState } from 'react';
import { ApiError, type User } from '../messaging/api';
import { useLatest } from '../kit/useLatest';

export const USER_SEARCH_FAILED_TEXT = '搜索失败，请稍后重试';

export type UserSearchFunction = (text: string) => Promise<User[]>;

export interface UserSearch {
  query: string;
  setQuery: (text: string) => void;
  /** Null before the first search (and after a reset). */
  hits: User[] | null;
  searching: boolean;
  error: string | null;
  /** Searches for the text, by default the current query; settles when this search is done. */
  search: (text?: string) => Promise<void>;
  reset: () => void;
}

export function useUserSearch(searchFunction: UserSearchFunction): UserSearch {
  const [query, setQuery] = useState('');
  const [hits, setHits] = useState<User[] | null>(null);
  const [searching, setSearching] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const latestRequest = useRef(0);
  const queryRef = useLatest(query);
  const searchRef = useLatest(searchFunction);

  // Results that land after unmounting are dropped like superseded ones.
  useEffect(
    () => () => {
      latestRequest.current += 1;
    },
    [],
  );

  const search = useCallback(async (text?: string) => {
    const trimmed = (text ?? queryRef.current).trim();
    if (!trimmed) return;
    latestRequest.current += 1;
    const request = latestRequest.current;
    setSearching(true);
    try {
      const found = await searchRef.current(trimmed);
      if (request !== latestRequest.current) return;
      setHits(found);
      setError(null);
    } catch (failure) {
      if (request !== latestRequest.current) return;
      setHits([]);
      setError(failure instanceof ApiError && failure.message ? failure.message : USER_SEARCH_FAILED_TEXT);
    } finally {
      if (request === latestRequest.current) setSearching(false);
    }
  }, [queryRef, searchRef]);

  const reset = useCallback(() => {
    latestRequest.current += 1;
    setHits(null);
    setError(null);
    setSearching(false);
  }, []);

  return { query, setQuery, hits, searching, error, search, reset };
}
