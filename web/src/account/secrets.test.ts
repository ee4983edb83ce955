// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { HOST_BRIDGE_KEY } from '../host/bridge';
import { browserSecrets, hostSecrets, TRUST_COOKIE_KEY } from './secrets';

afterEach(() => {
  delete (globalThis as Record<string, unknown>)[HOST_BRIDGE_KEY];
  localStorage.clear();
});

describe('secrets inside the desktop host', () => {
  it('read the start-up snapshot and write to the credential store, never to browser storage', async () => {
    const invoke = vi.fn(async () => null);
    (globalThis as Record<string, unknown>)[HOST_BRIDGE_KEY] = {
      invoke,
      credentials: { token: 'tok', passwords: { ann: 'pw' }, trustCookie: null },
    };
    const store = hostSecrets();
    expect(store.persistentToken()).toBe('tok');
    expect(store.password('ann')).toBe('pw');
    store.setTrustCookie('nv.trust_device=dev');
    store.setPassword('bob', 'pw-b');
    store.setPersistentToken(null);
    expect(store.trustCookie()).toBe('nv.trust_device=dev');
    expect(store.password('bob')).toBe('pw-b');
    expect(store.persistentToken()).toBeNull();
    expect(invoke.mock.calls).toEqual([
      ['plugin:credentials|set_trust_cookie', { value: 'nv.trust_device=dev' }],
      ['plugin:credentials|set_password', { identifier: 'bob', password: 'pw-b' }],
      ['plugin:credentials|set_token', { value: null }],
    ]);
    expect(localStorage.length).toBe(0);
    expect(sessionStorage.length).toBe(0);
  });

  it('a refused write is ignored', async () => {
    (globalThis as Record<string, unknown>)[HOST_BRIDGE_KEY] = {
      invoke: async () => Promise.reject('keyring locked'),
      credentials: {},
    };
    expect(() => hostSecrets().setPassword('ann', 'pw')).not.toThrow();
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
});

describe('secrets in a plain browser', () => {
  it('keep the trust-device cookie in local storage, token and passwords only in the page', () => {
    const store = browserSecrets(() => localStorage);
    store.setTrustCookie('nv.trust_device=dev');
    store.setPassword('ann', 'pw');
    store.setPersistentToken('tok');
    expect(localStorage.getItem(TRUST_COOKIE_KEY)).toBe('nv.trust_device=dev');
    expect(JSON.stringify({ ...localStorage })).not.toMatch(/pw|tok"/);
    expect(store.password('ann')).toBe('pw');
    store.setTrustCookie(null);
    expect(localStorage.getItem(TRUST_COOKIE_KEY)).toBeNull();
  });
});
