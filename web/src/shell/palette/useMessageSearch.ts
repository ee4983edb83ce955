import { useEffect, useRef, useState } from 'react';
import { apiSearchMessages } from '../../messaging';
import { createMessageSearch, SEARCH_LIMIT, type MessageSearch, type MessageSearchState } from './messageSearch';

const searchServer = async (query: string) => (await apiSearchMessages(query, { limit: SEARCH_LIMIT })).messages;

/** Messages on the server matching the query, with the flag that a search is under way. */
export function useMessageSearch(query: string): MessageSearchState {
  const [state, setState] = useState<MessageSearchState>({ messages: [], searching: false });
  const searchRef = useRef<MessageSearch | null>(null);

  useEffect(() => {
    const search = createMessageSearch({
      search: searchServer,
      onChange: setState,
      setTimer: (run, ms) => window.setTimeout(run, ms),
      clearTimer: (timer) => window.clearTimeout(timer as number),
    });
    searchRef.current = search;
    return () => {
      search.dispose();
      searchRef.current = null;
    };
  }, []);

  useEffect(() => {
    searchRef.current?.update(query);
  }, [query]);

  return state;
}
