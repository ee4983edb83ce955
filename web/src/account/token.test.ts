import { describe, expect, it } from 'vitest';
import { createTokenStore, TOKEN_KEY, type PersistentTokenSlot } from './token';

// Session storage of one window, and the credential store shared by all of them.
function memoryStorage(): Storage {
  const items = new Map<string, string>();
  return {
    get length() {
      return items.size;
    },
    clear: () => items.clear(),
    getItem: (key) => items.get(key) ?? null,
    key: (index) => [...items.keys()][index] ?? null,
    removeItem: (key) => void items.delete(key),
    setItem: (key, value) => void items.set(key, value),
  };
}

function credentialStore(token: string | null = null): PersistentTokenSlot & { token: string | null } {
  return {
    token,
    persistentToken() {
      return this.token;
    },
    setPersistentToken(next) {
      this.token = next;
    },
  };
}

function openWindow(persistent: PersistentTokenSlot, session = memoryStorage()) {
  return { session, ...createTokenStore(() => session, persistent) };
}

describe('token rules', () => {
  it('a restarted window takes the persistent token over once, into its session copy', () => {
    const store = credentialStore('tok-A');
    const win = openWindow(store);
    expect(win.readToken()).toBe('tok-A');
    expect(win.session.getItem(TOKEN_KEY)).toBe('tok-A');
    win.session.removeItem(TOKEN_KEY);
    expect(win.readToken()).toBeNull();
  });

  it('storing writes both copies; a reload of the window finds its session copy', () => {
    const store = credentialStore();
    const win = openWindow(store);
    win.storeToken('tok-1');
    expect(win.session.getItem(TOKEN_KEY)).toBe('tok-1');
    expect(store.token).toBe('tok-1');
    expect(openWindow(store, win.session).readToken()).toBe('tok-1');
  });

  it('after signing out, the window never takes over another window’s persistent token', () => {
    const store = credentialStore();
    const a = openWindow(store);
    a.storeToken('tok-A');
    const b = openWindow(store);
    expect(b.readToken()).toBe('tok-A');
    b.clearToken();
    expect(store.token).toBeNull();
    a.storeToken('tok-A2');
    expect(b.readToken()).toBeNull();
  });

  it('clearing in one window keeps a different token that another window stored later', () => {
    const store = credentialStore();
    const a = openWindow(store);
    a.storeToken('tok-A');
    const b = openWindow(store);
    b.storeToken('tok-B');
    a.clearToken();
    expect(a.readToken()).toBeNull();
    expect(store.token).toBe('tok-B');
    expect(b.readToken()).toBe('tok-B');
  });

  it('clearing without a session copy removes the persistent one', () => {
    const store = credentialStore('stale');
    openWindow(store).clearToken();
    expect(store.token).toBeNull();
  });

  it('a window that stored nothing and never read does not hide the persistent token', () => {
    const store = credentialStore('tok');
    const win = openWindow(store);
    win.session.setItem(TOKEN_KEY, '');
    expect(win.readToken()).toBe('tok');
  });

  it('storage that throws reads as no token and does not stop storing the persistent copy', () => {
    const store = credentialStore('tok');
    const broken = createTokenStore(() => {
      throw new DOMException('denied', 'SecurityError');
    }, store);
    expect(broken.readToken()).toBeNull();
    broken.storeToken('tok-2');
    expect(store.token).toBe('tok-2');
  });
});
