// Full-text search in one conversation's history: one request 300 ms after the query last
// changed, further pages before the last hit's seq, and only the newest request's answer counts.

import type { Message } from '../../messaging';

export const CHAT_SEARCH_PAGE_SIZE = 20;
export const CHAT_SEARCH_DEBOUNCE_MS = 300;

export interface ChatSearchState {
  /** Null before the first answer. */
  results: readonly Message[] | null;
  hasMore: boolean;
  searching: boolean;
  failed: boolean;
}

export const IDLE_SEARCH: ChatSearchState = { results: null, hasMore: false, searching: false, failed: false };

export interface ChatSearchPage {
  messages: Message[];
  hasMore: boolean;
}

export interface ChatSearchDeps {
  search(convId: string, query: string, paging: { limit: number; before?: number }): Promise<ChatSearchPage>;
  onChange(state: ChatSearchState): void;
  setTimer(run: () => void, ms: number): unknown;
  clearTimer(timer: unknown): void;
}

export interface ChatSearch {
  /** Called on every change of the trimmed query or of the conversation. */
  update(convId: string, query: string): void;
  /** The next page; ignored before the first results or while a request runs. */
  loadMore(): void;
  /** Cancels the pending request and drops every answer still to come. */
  dispose(): void;
}

export function createChatSearch(deps: ChatSearchDeps): ChatSearch {
  let counter = 0;
  let timer: unknown = null;
  let state: ChatSearchState = IDLE_SEARCH;
  let convId = '';
  let query = '';

  const publish = (next: ChatSearchState) => {
    state = next;
    deps.onChange(next);
  };
  const cancelTimer = () => {
    if (timer !== null) deps.clearTimer(timer);
    timer = null;
  };

  return {
    update(nextConvId, nextQuery) {
      const request = ++counter;
      cancelTimer();
      convId = nextConvId;
      query = nextQuery.trim();
      if (query === '') {
        publish(IDLE_SEARCH);
        return;
      }
      publish({ ...state, searching: true, failed: false });
      const asked = { convId, query };
      timer = deps.setTimer(() => {
        timer = null;
        deps.search(asked.convId, asked.query, { limit: CHAT_SEARCH_PAGE_SIZE }).then(
          (page) => {
            if (request === counter) publish({ results: page.messages, hasMore: page.hasMore, searching: false, failed: false });
          },
          () => {
            if (request === counter) publish({ results: [], hasMore: false, searching: false, failed: true });
          },
        );
      }, CHAT_SEARCH_DEBOUNCE_MS);
    },
    loadMore() {
      const last = state.results?.at(-1);
      if (!last || state.searching) return;
      const request = ++counter;
      const kept = state.results ?? [];
      publish({ ...state, searching: true, failed: false });
      deps.search(convId, query, { limit: CHAT_SEARCH_PAGE_SIZE, before: last.seq }).then(
        (page) => {
          if (request === counter) {
            publish({ results: [...kept, ...page.messages], hasMore: page.hasMore, searching: false, failed: false });
          }
        },
        () => {
          if (request === counter) publish({ ...state, searching: false, failed: true });
        },
      );
    },
    dispose() {
      counter += 1;
      cancelTimer();
    },
  };
}
