import { secrets } from './secrets';
import { parseStoredList } from '../storedJson';

// The accounts signed in on this machine, offered by the login page and the account switch.
// The list lives in local storage without passwords; a remembered password lives in the
// credential store under the account's identifier.

export const ACCOUNTS_KEY = 'nv_accounts';

export interface SavedAccount {
  identifier: string;
  name: string;
  username: string;
  userId: string;
  remember: boolean;
  autoLogin: boolean;
  lastUsedAt: number;
}

export interface ListedAccount extends SavedAccount {
  /** The remembered password, when there is one. */
  password?: string;
}

export interface NewSavedAccount {
  identifier: string;
  name: string;
  username: string;
  userId: string;
  password: string;
  remember: boolean;
  autoLogin: boolean;
}

export interface PasswordSlot {
  password(identifier: string): string | null;
  setPassword(identifier: string, password: string | null): void;
}

function textOr(value: unknown, fallback: string): string {
  return typeof value === 'string' ? value : fallback;
}

/** Reads the stored list: unreadable content is empty, entries without a text identifier are dropped. */
export function parseSavedAccounts(raw: string | null): SavedAccount[] {
  const accounts: SavedAccount[] = [];
  for (const entry of parseStoredList(raw)) {
    if (typeof entry !== 'object' || entry === null || Array.isArray(entry)) continue;
    const record = entry as Record<string, unknown>;
    if (typeof record.identifier !== 'string') continue;
    accounts.push({
      identifier: record.identifier,
      name: textOr(record.name, ''),
      username: textOr(record.username, ''),
      userId: textOr(record.userId, ''),
      remember: record.remember === true,
      autoLogin: record.autoLogin === true,
      lastUsedAt: typeof record.lastUsedAt === 'number' && Number.isFinite(record.lastUsedAt) ? record.lastUsedAt : 0,
    });
  }
  return accounts;
}

/** Newest first; the sort is stable, so equal times keep their stored order. */
export function sortByLastUsed<T extends SavedAccount>(accounts: readonly T[]): T[] {
  return [...accounts].sort((a, b) => b.lastUsedAt - a.lastUsedAt);
}

export interface SavedAccountStore {
  listSavedAccounts(): ListedAccount[];
  lastSavedAccount(): ListedAccount | undefined;
  autoLoginAccount(): ListedAccount | undefined;
  lastAccountAutoLogin(): boolean;
  saveAccount(account: NewSavedAccount): void;
  removeSavedAccount(identifier: string): void;
  disableAutoLogin(): void;
}

export function createSavedAccountStore(
  local: () => Storage,
  passwords: PasswordSlot,
  now: () => number = Date.now,
): SavedAccountStore {
  const read = (): SavedAccount[] => {
    try {
      return parseSavedAccounts(local().getItem(ACCOUNTS_KEY));
    } catch {
      return [];
    }
  };
  const write = (accounts: SavedAccount[]) => {
    try {
      local().setItem(ACCOUNTS_KEY, JSON.stringify(accounts));
    } catch {
      // The list is a convenience; the sign-in itself already succeeded.
    }
  };

  const listSavedAccounts = (): ListedAccount[] =>
    sortByLastUsed(read()).map((account) => {
      const password = passwords.password(account.identifier);
      return password === null ? account : { ...account, password };
    });

  return {
    listSavedAccounts,
    lastSavedAccount: () => listSavedAccounts()[0],
    autoLoginAccount: () => listSavedAccounts().find((account) => account.autoLogin && account.password !== undefined),
    lastAccountAutoLogin: () => listSavedAccounts()[0]?.autoLogin === true,

    saveAccount({ password, ...account }) {
      const remember = account.remember || account.autoLogin;
      const others = read().filter((entry) => entry.identifier !== account.identifier);
      write([...others, { ...account, remember, lastUsedAt: now() }]);
      passwords.setPassword(account.identifier, remember ? password : null);
    },

    removeSavedAccount(identifier) {
      write(read().filter((entry) => entry.identifier !== identifier));
      passwords.setPassword(identifier, null);
    },

    disableAutoLogin() {
      const accounts = read();
      if (!accounts.some((account) => account.autoLogin)) return;
      write(accounts.map((account) => ({ ...account, autoLogin: false })));
    },
  };
}

const machineAccounts = createSavedAccountStore(() => window.localStorage, secrets);

export const {
  listSavedAccounts,
  lastSavedAccount,
  autoLoginAccount,
  lastAccountAutoLogin,
  saveAccount,
  removeSavedAccount,
  disableAutoLogin,
} = machineAccounts;
