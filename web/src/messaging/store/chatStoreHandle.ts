// What the provider hands its views: a handle that stays the same for the store's life, so a
// change of the state redraws only the views that read what changed, never the whole tree.

import type { ChatStore } from './chatStore';
import type { DerivedValues } from './derived';
import type { StoreActions } from './runtime/controller';
import type { ChatState } from './state';
import { buildChatStoreValue, type ChatStoreValue } from './value';

export interface ChatStoreHandle {
  subscribe(listener: () => void): () => void;
  /** The value of the current state; the same object until the state changes. */
  getValue(): ChatStoreValue;
}

export function createChatStoreHandle(
  store: ChatStore,
  derive: (state: ChatState) => DerivedValues,
  actions: StoreActions,
): ChatStoreHandle {
  let last: { state: ChatState; value: ChatStoreValue } | null = null;
  return {
    subscribe: store.subscribe,
    getValue() {
      const state = store.getState();
      if (last?.state !== state) last = { state, value: buildChatStoreValue(state, derive(state), actions) };
      return last.value;
    },
  };
}

/** Equal when both hold the same members with the very same values. */
export function shallowEqual(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  const recordA = a as Record<string, unknown>;
  const recordB = b as Record<string, unknown>;
  return keys.every((key) => Object.hasOwn(recordB, key) && Object.is(recordA[key], recordB[key]));
}
