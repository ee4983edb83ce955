import { render } from '@testing-library/react';
import type { ReactElement } from 'react';
import { vi } from 'vitest';
import type { AccountUser } from '../account/accountUser';
import type { AuthValue } from '../account/AuthProvider';
import type { ListedAccount } from '../account/savedAccounts';
import type { Conversation, User } from '../messaging';
import { ChatStoreContext, userViewOf, type ChatStoreValue } from '../messaging/store';

// Small stand-ins for the sign-in state and the chat store, for the shell's component tests.

export const ACCOUNT_USER: AccountUser = {
  id: 'acc_lin',
  name: '林小雨',
  username: 'linxiaoyu',
  displayUsername: 'linxiaoyu',
  email: 'lin@example.com',
  image: null,
};

export const ME: User = { id: 'u_lin', name: '林小雨', avatarColor: '#3370ff', online: true, signature: '保持好奇' };

export function fakeAuth(overrides: Partial<AuthValue> = {}): AuthValue {
  return {
    status: 'authed',
    user: ACCOUNT_USER,
    token: 'token-lin',
    signIn: vi.fn(async () => ({ twoFactor: false as const })),
    signOut: vi.fn(async () => undefined),
    patchUser: vi.fn(),
    ...overrides,
  };
}

export function fakeStore(overrides: Partial<ChatStoreValue> = {}): ChatStoreValue {
  const users: Record<string, User> = { [ME.id]: ME };
  for (const friend of overrides.friends ?? []) users[friend.id] = friend;
  for (const conversation of overrides.conversations ?? []) {
    if (conversation.peer) users[conversation.peer.id] = conversation.peer;
  }
  const value: Partial<ChatStoreValue> = {
    ready: true,
    meId: ME.id,
    me: ME,
    friends: [],
    conversations: [] as Conversation[],
    totalUnread: 0,
    pendingIncomingCount: 0,
    joinReqBadgeTotal: 0,
    momentsBadge: 0,
    getUser: (id: string) => userViewOf(users, {}, id),
    selectConversation: vi.fn(),
    jumpToMessage: vi.fn(async () => undefined),
    openConversationWith: vi.fn(async () => 'c_new'),
    blocks: [],
    onWsEvent: vi.fn(() => () => undefined),
    ...overrides,
  };
  return value as ChatStoreValue;
}

export function renderWithStore(ui: ReactElement, store: ChatStoreValue) {
  const result = render(<ChatStoreContext.Provider value={store}>{ui}</ChatStoreContext.Provider>);
  return {
    ...result,
    setStore: (next: ChatStoreValue) =>
      result.rerender(<ChatStoreContext.Provider value={next}>{ui}</ChatStoreContext.Provider>),
  };
}

/** A saved account; without a password it has none remembered. */
export function savedAccount(identifier: string, userId: string, password?: string): ListedAccount {
  return {
    identifier,
    name: identifier,
    username: identifier,
    userId,
    remember: true,
    autoLogin: false,
    lastUsedAt: 0,
    ...(password === undefined ? {} : { password }),
  };
}
