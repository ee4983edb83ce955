// The external store that holds ChatState: a dispatch is applied at once, so an action reads
// the new state on its next line, and subscribers are told after every change.

import type { ChatAction } from './actions';
import { chatReducer } from './reducer';
import { initialChatState, type ChatState } from './state';

export interface ChatStore {
  getState(): ChatState;
  dispatch(action: ChatAction): void;
  /** The actions applied in order as one change: subscribers are told once. */
  dispatchAll(actions: readonly ChatAction[]): void;
  /** Called after every change of the state; returns the unsubscribe. */
  subscribe(listener: () => void): () => void;
}

export function createChatStore(initial: ChatState = initialChatState): ChatStore {
  let state = initial;
  const listeners = new Set<() => void>();
  const apply = (actions: readonly ChatAction[]) => {
    const next = actions.reduce(chatReducer, state);
    if (next === state) return;
    state = next;
    for (const listener of [...listeners]) listener();
  };
  return {
    getState: () => state,
    dispatch: (action) => apply([action]),
    dispatchAll: apply,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}
