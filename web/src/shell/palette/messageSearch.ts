import type { Message } from '../../messaging';

// The palette's server search: one request after a pause in typing, and only the answer to the
// newest query counts.

export const SEARCH_DEBOUNCE_MS = 300;
export const SEARCH_LIMIT = 5;

export interface MessageSearchState {
  messages: Message[];
  searching: boolean;
}

export interface MessageSearchDeps {
  search(query: string): Promise<Message[]>;
  onChange(state: MessageSearchState): void;
  setTimer(run: () => void, ms: number): unknown;
  clearTimer(timer: unknown): void;
}

export interface MessageSearch {
  /** Called on every change of the query. */
  update(query: string): void;
  /** Cancels the pending request and drops any answer still to come. */
  dispose(): void;
}

export function createMessageSearch(deps: MessageSearchDeps): MessageSearch {
  let counter = 0;
  let timer: unknown = null;
  let current: MessageSearchState = { messages: [], searching: false };

  const publish = (state: MessageSearchState) => {
    current = state;
    deps.onChange(state);
  };
  const cancelTimer = () => {
    if (timer !== null) deps.clearTimer(timer);
    timer = null;
  };

  return {
    update(query) {
      const request = ++counter;
      cancelTimer();
      const trimmed = query.trim();
      if (trimmed === '') {
        publish({ messages: [], searching: false });
        return;
      }
      if (!current.searching) publish({ ...current, searching: true });
      timer = deps.setTimer(() => {
        timer = null;
        const settle = (messages: Message[]) => {
          if (request === counter) publish({ messages, searching: false });
        };
        deps.search(trimmed).then(settle, () => settle([]));
      }, SEARCH_DEBOUNCE_MS);
    },
    dispose() {
      counter += 1;
      cancelTimer();
    },
  };
}
