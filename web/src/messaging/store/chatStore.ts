// The external store that holds ChatState. Every change is applied at once, so an action, a
// listener or a reader sees it on its next line; subscribers (the views) are told at once too,
// except for staged changes, which they learn of together at the next `publish`.

import type { ChatAction } from './actions';
import { ChatBatch } from './reducer/batch';
import { initialChatState, type ChatState } from './state';

export interface ChatStore {
  /** The state after every change applied so far, staged ones included. */
  getState(): ChatState;
  dispatch(action: ChatAction): void;
  /** The actions applied in order as one change: subscribers are told once. */
  dispatchAll(actions: readonly ChatAction[]): void;
  /**
   * The actions that `fill` applies to the batch, each chosen against the state the earlier ones
   * left, as one change: subscribers are told once, after `fill` has returned.
   */
  dispatchBatch(fill: (batch: ChatBatch) => void): void;
  /**
   * Like `dispatchBatch`, but the subscribers are not told yet: the changes staged until the
   * next `publish` (or the next dispatch) reach them as one. The state has them at once.
   */
  stage(fill: (batch: ChatBatch) => void): void;
  /** Tells the subscribers of the staged changes; nothing when the state is what they saw. */
  publish(): void;
  /** Called after every change of the state that is told; returns the unsubscribe. */
  subscribe(listener: () => void): () => void;
}

export function createChatStore(initial: ChatState = initialChatState): ChatStore {
  let state = initial;
  let told = initial;
  // The changes not told yet. It stays open between staged changes, so the message lists a run
  // of them edits stay open too, until someone reads the state.
  let batch: ChatBatch | null = null;
  let filling = false;
  const listeners = new Set<() => void>();

  const current = (): ChatState => {
    if (batch !== null) state = batch.finish();
    return state;
  };

  const fillBatch = (fill: (batch: ChatBatch) => void): void => {
    const open = (batch ??= new ChatBatch(state));
    // A dispatch from inside a batch joins it in its place, rather than being overwritten by it.
    if (filling) return fill(open);
    filling = true;
    try {
      fill(open);
    } finally {
      filling = false;
    }
  };

  const publish = (): void => {
    if (filling) return;
    const next = current();
    batch = null;
    if (next === told) return;
    told = next;
    for (const listener of [...listeners]) listener();
  };

  const dispatchBatch = (fill: (batch: ChatBatch) => void): void => {
    const nested = filling;
    try {
      fillBatch(fill);
    } finally {
      if (!nested) publish();
    }
  };

  return {
    getState: current,
    dispatch: (action) => dispatchBatch((open) => open.apply(action)),
    dispatchAll: (actions) =>
      dispatchBatch((open) => {
        for (const action of actions) open.apply(action);
      }),
    dispatchBatch,
    stage: fillBatch,
    publish,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}
