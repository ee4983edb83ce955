import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SessionCheck, SignInResult } from './accountClient';
import type { AccountUser } from './accountUser';
import { AuthProvider, useAuth } from './AuthProvider';
import { ACCOUNTS_KEY } from './savedAccounts';
import { SESSION_FLAG_KEY } from './sessionFlag';
import { TOKEN_KEY } from './token';

// The order of the steps that make a session: each storage step is logged as it runs, around
// the real storage, and the account server is a set of held answers.
const log = vi.hoisted(() => [] as string[]);
const server = vi.hoisted(() => ({
  requestSignIn: vi.fn(),
  verifyTotp: vi.fn(),
  checkSession: vi.fn(),
  requestSignOut: vi.fn(async () => undefined),
}));
vi.mock('./accountClient', async (importActual) => ({ ...(await importActual<object>()), ...server }));
vi.mock('./savedAccounts', async (importActual) => {
  const actual = await importActual<typeof import('./savedAccounts')>();
  return {
    ...actual,
    saveAccount: (account: Parameters<typeof actual.saveAccount>[0]) => {
      log.push('saveAccount');
      actual.saveAccount(account);
    },
  };
});
vi.mock('./token', async (importActual) => {
  const actual = await importActual<typeof import('./token')>();
  return {
    ...actual,
    storeToken: (token: string) => {
      log.push('storeToken');
      actual.storeToken(token);
    },
    clearToken: () => {
      log.push('clearToken');
      actual.clearToken();
    },
  };
});
vi.mock('./sessionFlag', async (importActual) => {
  const actual = await importActual<typeof import('./sessionFlag')>();
  return {
    ...actual,
    setSessionFlag: () => {
      log.push('setSessionFlag');
      actual.setSessionFlag();
    },
    clearSessionFlag: () => {
      log.push('clearSessionFlag');
      actual.clearSessionFlag();
    },
  };
});

const USER: AccountUser = {
  id: 'u_lin',
  name: '林晓雨',
  username: 'linxiaoyu',
  displayUsername: 'linxiaoyu',
  email: 'lin@example.com',
  image: null,
};

function held<T>() {
  let settle: (value: T) => void = () => undefined;
  const promise = new Promise<T>((resolve) => (settle = resolve));
  return { promise, settle };
}

function mount(onSignedIn?: (token: string) => void) {
  const wrapper = ({ children }: { children: ReactNode }) => <AuthProvider onSignedIn={onSignedIn}>{children}</AuthProvider>;
  return renderHook(() => useAuth(), { wrapper });
}

const stored = () => ({
  token: window.sessionStorage.getItem(TOKEN_KEY),
  flag: window.sessionStorage.getItem(SESSION_FLAG_KEY),
});

function signedInBefore(autoLogin: boolean) {
  window.sessionStorage.setItem(TOKEN_KEY, 'tok-old');
  window.localStorage.setItem(
    ACCOUNTS_KEY,
    JSON.stringify([{ identifier: 'linxiaoyu', name: '', username: '', userId: 'u_lin', remember: true, autoLogin, lastUsedAt: 1 }]),
  );
}

beforeEach(() => {
  window.sessionStorage.clear();
  window.localStorage.clear();
  log.length = 0;
  for (const fn of Object.values(server)) fn.mockReset();
});
afterEach(() => vi.restoreAllMocks());

describe('AuthProvider start-up', () => {
  it.each<[string, boolean, SessionCheck, { status: string; user: AccountUser | null; token: string | null }, string[]]>([
    ['a valid session signs in', true, { status: 'valid', user: USER }, { status: 'authed', user: USER, token: 'tok-old' }, ['setSessionFlag']],
    ['an unreachable server keeps the session', true, { status: 'network' }, { status: 'authed', user: null, token: 'tok-old' }, ['setSessionFlag']],
    ['a refused session signs out', true, { status: 'invalid' }, { status: 'anon', user: null, token: null }, ['clearToken', 'clearSessionFlag']],
  ])('%s', async (_name, autoLogin, check, state, steps) => {
    signedInBefore(autoLogin);
    server.checkSession.mockResolvedValue(check);
    const { result } = mount();
    expect(result.current.status).toBe('loading');
    await act(async () => undefined);
    expect(server.checkSession).toHaveBeenCalledWith('tok-old');
    expect({ status: result.current.status, user: result.current.user, token: result.current.token }).toEqual(state);
    expect(log).toEqual(steps);
  });

  it('shows the login page without asking the server when no session may resume', async () => {
    signedInBefore(false);
    const { result } = mount();
    await act(async () => undefined);
    expect(result.current.status).toBe('anon');
    expect(server.checkSession).not.toHaveBeenCalled();
    expect(stored().token).toBe('tok-old');
  });

  it.each<[string, SessionCheck]>([
    ['valid', { status: 'valid', user: USER }],
    ['invalid', { status: 'invalid' }],
  ])('drops the answer "%s" that arrives after it was unmounted', async (_name, check) => {
    signedInBefore(false);
    window.sessionStorage.setItem(SESSION_FLAG_KEY, '1');
    const answer = held<SessionCheck>();
    server.checkSession.mockReturnValue(answer.promise);
    const { unmount } = mount();
    unmount();
    await act(async () => answer.settle(check));
    expect(log).toEqual([]);
    expect(stored()).toEqual({ token: 'tok-old', flag: '1' });
  });
});

describe('AuthProvider sign-in', () => {
  async function signedOut(onSignedIn?: (token: string) => void) {
    const view = mount(onSignedIn);
    await act(async () => undefined);
    expect(view.result.current.status).toBe('anon');
    return view;
  }

  it('saves the account, waits for the success step, then stores the token and enters the session', async () => {
    const { result } = await signedOut();
    server.requestSignIn.mockResolvedValue({ twoFactor: false, token: 'tok-new', user: USER } satisfies SignInResult);
    const step = held<void>();
    const onValidated = vi.fn(() => {
      log.push('onValidated');
      return step.promise;
    });
    let outcome: Promise<unknown> = Promise.resolve();
    await act(async () => {
      outcome = result.current.signIn('  linxiaoyu ', 'pw', { onValidated });
    });
    expect(server.requestSignIn).toHaveBeenCalledWith('linxiaoyu', 'pw');
    // While the success step plays, nothing of the session is stored or shown yet.
    expect(log).toEqual(['saveAccount', 'onValidated']);
    expect(stored()).toEqual({ token: null, flag: null });
    expect(result.current.status).toBe('anon');

    await act(async () => step.settle());
    await expect(outcome).resolves.toEqual({ twoFactor: false });
    expect(log).toEqual(['saveAccount', 'onValidated', 'storeToken', 'setSessionFlag']);
    expect(stored()).toEqual({ token: 'tok-new', flag: '1' });
    expect(result.current).toMatchObject({ status: 'authed', user: USER, token: 'tok-new' });
    expect(JSON.parse(window.localStorage.getItem(ACCOUNTS_KEY) ?? '[]')).toMatchObject([
      { identifier: 'linxiaoyu', userId: 'u_lin', remember: true, autoLogin: false },
    ]);
  });

  it("hands on the accepted token before the success step plays, so the session's first load can start meanwhile", async () => {
    const onSignedIn = vi.fn((token: string) => log.push(`onSignedIn ${token}`));
    const { result } = await signedOut(onSignedIn);
    server.requestSignIn.mockResolvedValue({ twoFactor: false, token: 'tok-new', user: USER } satisfies SignInResult);
    const step = held<void>();
    const onValidated = vi.fn(() => {
      log.push('onValidated');
      return step.promise;
    });
    await act(async () => {
      void result.current.signIn('linxiaoyu', 'pw', { onValidated });
    });
    expect(log).toEqual(['saveAccount', 'onSignedIn tok-new', 'onValidated']);
    await act(async () => step.settle());
    expect(onSignedIn).toHaveBeenCalledTimes(1);
  });

  it('completes a two-step sign-in in the same order, after the code', async () => {
    const { result } = await signedOut();
    server.requestSignIn.mockResolvedValue({ twoFactor: true, cookie: 'two_factor=abc' } satisfies SignInResult);
    server.verifyTotp.mockResolvedValue({ token: 'tok-2fa', user: USER });
    const onValidated = vi.fn(async () => {
      log.push('onValidated');
    });
    let outcome: Awaited<ReturnType<typeof result.current.signIn>> | undefined;
    await act(async () => {
      outcome = await result.current.signIn('lin@example.com', 'pw', { onValidated, autoLogin: true });
    });
    expect(log).toEqual([]);
    expect(outcome?.twoFactor).toBe(true);
    await act(async () => (outcome?.twoFactor ? outcome.verify('123456', true) : undefined));
    expect(server.verifyTotp).toHaveBeenCalledWith('two_factor=abc', '123456', true);
    expect(log).toEqual(['saveAccount', 'onValidated', 'storeToken', 'setSessionFlag']);
    expect(result.current).toMatchObject({ status: 'authed', token: 'tok-2fa' });
  });

  it('stores nothing when the server refuses, and passes its error on', async () => {
    const { result } = await signedOut();
    server.requestSignIn.mockRejectedValue(new Error('账号或密码错误'));
    const onValidated = vi.fn(async () => undefined);
    await act(async () => {
      await expect(result.current.signIn('linxiaoyu', 'bad', { onValidated })).rejects.toThrow('账号或密码错误');
    });
    expect(onValidated).not.toHaveBeenCalled();
    expect(log).toEqual([]);
    expect(window.localStorage.getItem(ACCOUNTS_KEY)).toBeNull();
    expect(result.current.status).toBe('anon');
  });

  it('signs out at once, whatever the server answers', async () => {
    const { result } = await signedOut();
    server.requestSignIn.mockResolvedValue({ twoFactor: false, token: 'tok-new', user: USER } satisfies SignInResult);
    await act(async () => {
      await result.current.signIn('linxiaoyu', 'pw', { autoLogin: true });
    });
    server.requestSignOut.mockReturnValue(new Promise(() => undefined));
    log.length = 0;
    await act(async () => result.current.signOut());
    expect(server.requestSignOut).toHaveBeenCalledWith('tok-new');
    expect(log).toEqual(['clearSessionFlag', 'clearToken']);
    expect(result.current).toMatchObject({ status: 'anon', user: null, token: null });
    expect(JSON.parse(window.localStorage.getItem(ACCOUNTS_KEY) ?? '[]')).toMatchObject([{ autoLogin: false }]);
  });
});
