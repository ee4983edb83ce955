// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { ACCOUNTS_KEY, createSavedAccountStore, parseSavedAccounts, sortByLastUsed, type PasswordSlot } from './savedAccounts';

function passwordStore(): PasswordSlot & { map: Map<string, string> } {
  const map = new Map<string, string>();
  return {
    map,
    password: (identifier) => map.get(identifier) ?? null,
    setPassword: (identifier, password) => {
      if (password) map.set(identifier, password);
      else map.delete(identifier);
    },
  };
}

function setup() {
  localStorage.clear();
  let clock = 1000;
  const passwords = passwordStore();
  const store = createSavedAccountStore(() => localStorage, passwords, () => (clock += 1000));
  return { store, passwords };
}

const account = (identifier: string, extra: Partial<{ password: string; remember: boolean; autoLogin: boolean }> = {}) => ({
  identifier,
  name: `名-${identifier}`,
  username: identifier,
  userId: `u_${identifier}`,
  password: 'secret',
  remember: true,
  autoLogin: false,
  ...extra,
});

describe('reading the saved list', () => {
  it.each<[string, string | null, number]>([
    ['nothing stored', null, 0],
    ['an object', '{}', 0],
    ['text that is not JSON', 'not json', 0],
    ['a JSON number', '5', 0],
    ['entries without a text identifier are dropped', '[{"identifier":1},null,"x",[],{"name":"a"},{"identifier":"ok"}]', 1],
  ])('%s', (_name, raw, count) => {
    expect(parseSavedAccounts(raw)).toHaveLength(count);
  });

  it('fills missing fields with defaults', () => {
    expect(parseSavedAccounts('[{"identifier":"a","lastUsedAt":"soon","remember":"yes"}]')).toEqual([
      { identifier: 'a', name: '', username: '', userId: '', remember: false, autoLogin: false, lastUsedAt: 0 },
    ]);
  });

  it('sorts newest first, a missing time counting as 0, equal times in stored order', () => {
    const sorted = sortByLastUsed(
      parseSavedAccounts(
        JSON.stringify([
          { identifier: 'old', lastUsedAt: 5 },
          { identifier: 'none' },
          { identifier: 'new', lastUsedAt: 9 },
          { identifier: 'none-2' },
        ]),
      ),
    );
    expect(sorted.map((entry) => entry.identifier)).toEqual(['new', 'old', 'none', 'none-2']);
  });
});

describe('saved-account rules', () => {
  it('saving the same identifier twice keeps one entry, the newest, on top', () => {
    const { store } = setup();
    store.saveAccount(account('ann'));
    store.saveAccount(account('bob'));
    store.saveAccount({ ...account('ann'), name: '安' });
    const list = store.listSavedAccounts();
    expect(list.map((entry) => entry.identifier)).toEqual(['ann', 'bob']);
    expect(list[0]).toMatchObject({ name: '安', password: 'secret' });
    expect(store.lastSavedAccount()?.identifier).toBe('ann');
  });

  it('automatic sign-in forces remembering the password', () => {
    const { store, passwords } = setup();
    store.saveAccount(account('ann', { remember: false, autoLogin: true }));
    expect(store.listSavedAccounts()[0]).toMatchObject({ remember: true, autoLogin: true, password: 'secret' });
    expect(passwords.map.get('ann')).toBe('secret');
  });

  it('an account saved without remembering loses its stored password', () => {
    const { store, passwords } = setup();
    store.saveAccount(account('ann'));
    store.saveAccount(account('ann', { remember: false }));
    expect(passwords.map.has('ann')).toBe(false);
    expect(store.listSavedAccounts()[0]?.password).toBeUndefined();
  });

  it('the list in local storage never holds a password', () => {
    const { store } = setup();
    store.saveAccount(account('ann', { password: 'p@ss-1' }));
    expect(localStorage.getItem(ACCOUNTS_KEY)).not.toContain('p@ss-1');
  });

  it('picks the automatic account: the newest with automatic sign-in and a password', () => {
    const { store, passwords } = setup();
    store.saveAccount(account('auto-old', { autoLogin: true }));
    store.saveAccount(account('auto-new', { autoLogin: true }));
    passwords.setPassword('auto-new', null);
    store.saveAccount(account('plain'));
    expect(store.autoLoginAccount()?.identifier).toBe('auto-old');
    expect(store.lastAccountAutoLogin()).toBe(false);
  });

  it('disabling automatic sign-in clears it everywhere, writing only on a change', () => {
    const { store } = setup();
    store.saveAccount(account('ann', { autoLogin: true }));
    store.saveAccount(account('bob', { autoLogin: true }));
    expect(store.lastAccountAutoLogin()).toBe(true);
    store.disableAutoLogin();
    expect(store.listSavedAccounts().some((entry) => entry.autoLogin)).toBe(false);
    const written = localStorage.getItem(ACCOUNTS_KEY);
    localStorage.setItem(ACCOUNTS_KEY, written + ' ');
    store.disableAutoLogin();
    expect(localStorage.getItem(ACCOUNTS_KEY)).toBe(written + ' ');
  });

  it('removing an account removes its password', () => {
    const { store, passwords } = setup();
    store.saveAccount(account('ann'));
    store.removeSavedAccount('ann');
    expect(store.listSavedAccounts()).toEqual([]);
    expect(passwords.map.size).toBe(0);
  });

  it('storage that cannot be read lists nothing and saving does not throw', () => {
    const store = createSavedAccountStore(() => {
      throw new DOMException('denied', 'SecurityError');
    }, passwordStore());
    expect(store.listSavedAccounts()).toEqual([]);
    expect(() => store.saveAccount(account('ann'))).not.toThrow();
  });
});
