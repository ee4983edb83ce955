import { render } from '@testing-library/react';
import type { ReactElement } from 'react';
import { vi } from 'vitest';
import type { AccountUser } from '../account/accountUser';
import type { AuthValue } from '../account/AuthProvider';
import type { ListedAccount } from '../account/savedAccounts';
import { ChatStoreContext, type ChatStoreValue } from '../messaging/store';

// Small stand-ins for the sign-in state and saved accounts, for the shell's component tests.

export const ACCOUNT_USER: AccountUser = {
  id: 'acc_lin',
  name: '林小雨',
  username: 'linxiaoyu',
  displayUsername: 'linxiaoyu',
  email: 'lin@example.com',
  image: null,
};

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
