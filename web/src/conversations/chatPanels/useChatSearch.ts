import { useEffect, useRef, useState } from 'react';
import { apiSearchConversationMessages } from '../../messaging';
import { createChatSearch, IDLE_SEARCH, type ChatSearch, type ChatSearchState } from './chatSearch';

/** The search of one conversation for a trimmed query, with its next-page action. */
export function useChatSearch(convId: string, query: string): ChatSearchState & { loadMore: () => void } {
  const [state, setState] = useState<ChatSearchState>(IDLE_SEARCH);
  const searchRef = useRef<ChatSearch | null>(null);

  useEffect(() => {
    const search = createChatSearch({
      search: (id, q, paging) => apiSearchConversationMessages(id, q, paging),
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
    searchRef.current?.update(convId, query);
  }, [convId, query]);

  return { ...state, loadMore: () => searchRef.current?.loadMore() };
}
