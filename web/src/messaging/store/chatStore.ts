// The external store that holds ChatState: a dispatch is applied at once, so an action reads
// the new state on its next line, and subscribers are told after every change.

import type { ChatAction } from './actions';
import { chatReducer } from './reducer';
import { initialChatState, type ChatState } from './state';

export interface ChatStore {
  getState(): ChatState;
  dispatch(action: ChatAction): void;
  /** Called after every change of the state; returns the unsubscribe. */
  subscribe(listener: () => void): () => void;
}

export function createChatStore(initial: ChatState = initialChatState): ChatStore {
  let state = initial;
  const listeners = new Set<() => void>();
  return {
    getState: () => state,
    dispatch(action) {
      const next = chatReducer(state, action);
      if (next === state) return;
      state = next;
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}
