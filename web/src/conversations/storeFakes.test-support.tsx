import { render } from '@testing-library/react';
import type { ReactElement } from 'react';
import { vi } from 'vitest';
import type { User } from '../messaging';
import { ChatStoreContext, KeyedTable, userViewOf, type ChatStoreValue } from '../messaging/store';

// A chat store stand-in for the messenger's component tests: only what the list and the page
// read, with spies for the actions they call. Users are the friends and the conversations' peers.

export const ME_ID = 'u_me';

export function fakeChatStore(overrides: Partial<ChatStoreValue> = {}): ChatStoreValue {
  const users: Record<string, User> = {};
  for (const friend of overrides.friends ?? []) users[friend.id] = friend;
  for (const conversation of overrides.conversations ?? []) {
    if (conversation.peer) users[conversation.peer.id] = conversation.peer;
  }
  const value: Partial<ChatStoreValue> = {
    ready: true,
    meId: ME_ID,
    friends: [],
    conversations: [],
    messages: KeyedTable.empty(),
    activeConversationId: null,
    getUser: (id: string) => userViewOf(users, {}, id),
    selectConversation: vi.fn(),
    setChatVisible: vi.fn(),
    sendTyping: vi.fn(),
    sendMessage: vi.fn(),
    pinConversation: vi.fn(async () => undefined),
    unpinConversation: vi.fn(async () => undefined),
    muteConversation: vi.fn(async () => undefined),
    unmuteConversation: vi.fn(async () => undefined),
    ...overrides,
  };
  return value as ChatStoreValue;
}

/** Renders inside the store; `rerender` keeps the provider and may swap the store. */
export function renderInStore(ui: ReactElement, store: ChatStoreValue) {
  const result = render(<ChatStoreContext.Provider value={store}>{ui}</ChatStoreContext.Provider>);
  let current = store;
  return {
    ...result,
    rerender(next: ReactElement, nextStore: ChatStoreValue = current) {
      current = nextStore;
      result.rerender(<ChatStoreContext.Provider value={nextStore}>{next}</ChatStoreContext.Provider>);
    },
  };
}
