// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { signOutIfCurrent } from './session';

afterEach(() => sessionStorage.clear());

describe('signOutIfCurrent', () => {
  it.each([
    ['the store’s own session', 'tok-old', 'tok-old', 1],
    ['a session that replaced it', 'tok-new', 'tok-old', 0],
    ['no session any more', null, 'tok-old', 0],
  ])('signs out %s: %s', (_name, stored, storeToken, calls) => {
    if (stored !== null) sessionStorage.setItem('nv_bearer_token', stored);
    const signOut = vi.fn();
    signOutIfCurrent(storeToken, signOut);
    expect(signOut).toHaveBeenCalledTimes(calls);
  });
});
