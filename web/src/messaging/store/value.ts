// ChatStoreValue: what useChatStore returns — the state as held, the derived values and every action.

import type { DerivedValues } from './derived';
import type { StoreActions } from './runtime/controller';
import type { ChatState } from './state';

export const HELD_STATE_KEYS = [
  'ready',
  'connection',
  'meId',
  'remarks',
  'incoming',
  'outgoing',
  'activeConversationId',
  'messages',
  'hasMore',
  'hasMoreAfter',
  'pendingJump',
  'members',
  'pins',
  'momentsBadge',
  'joinRequests',
  'joinReqBadge',
  'groupNotices',
  'typing',
  'blocks',
] as const satisfies ReadonlyArray<keyof ChatState>;

export type HeldState = Pick<ChatState, (typeof HELD_STATE_KEYS)[number]>;

export type ChatStoreValue = HeldState & DerivedValues & StoreActions;

export function buildChatStoreValue(state: ChatState, derived: DerivedValues, actions: StoreActions): ChatStoreValue {
  const held = {} as Record<string, unknown>;
  for (const key of HELD_STATE_KEYS) held[key] = state[key];
  return { ...(held as HeldState), ...derived, ...actions };
}
