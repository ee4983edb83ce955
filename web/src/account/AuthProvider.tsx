import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { checkSession, requestSignIn, requestSignOut, verifyTotp } from './accountClient';
import type { AccountUser } from './accountUser';
import { disableAutoLogin, lastAccountAutoLogin, saveAccount } from './savedAccounts';
import { clearSessionFlag, hasSessionFlag, setSessionFlag } from './sessionFlag';
import { clearToken, readToken, storeToken } from './token';

// The page's sign-in state, shared by the login page, the signed-in tree and the chat store.

export type AuthStatus = 'loading' | 'anon' | 'authed';

export interface SignInOptions {
  /** Remember the password on this machine (default true). */
  remember?: boolean;
  /** Sign in automatically when the login page opens (default false). */
  autoLogin?: boolean;
  /** Runs once the server accepted the credentials, before the signed-in state is entered. */
  onValidated?: () => Promise<void>;
}

export type SignInOutcome =
  | { twoFactor: false }
  | { twoFactor: true; verify: (code: string, trustDevice: boolean) => Promise<void> };

export interface AuthValue {
  status: AuthStatus;
  user: AccountUser | null;
  token: string | null;
  signIn(identifier: string, password: string, options?: SignInOptions): Promise<SignInOutcome>;
  signOut(): Promise<void>;
  patchUser(fields: Partial<AccountUser>): void;
}

interface AuthState {
  status: AuthStatus;
  user: AccountUser | null;
  token: string | null;
}

const AuthContext = createContext<AuthValue | null>(null);

export interface AuthProviderProps {
  children: ReactNode;
  /** Hears the token of a sign-in as soon as the server accepted it, before `onValidated` runs. */
  onSignedIn?: (token: string) => void;
}

export function AuthProvider({ children, onSignedIn }: AuthProviderProps) {
  const [state, setState] = useState<AuthState>(() => ({ status: 'loading', user: null, token: readToken() }));
  const onSignedInRef = useRef(onSignedIn);
  onSignedInRef.current = onSignedIn;

  useEffect(() => {
    let current = true;
    const token = readToken();
    if (token === null || !(lastAccountAutoLogin() || hasSessionFlag())) {
      setState({ status: 'anon', user: null, token });
      return;
    }
    void checkSession(token).then((check) => {
      if (!current) return;
      if (check.status === 'invalid') {
        clearToken();
        clearSessionFlag();
        setState({ status: 'anon', user: null, token: null });
        return;
      }
      setSessionFlag();
      // An unreachable server keeps the session; the views then read the profile elsewhere.
      setState({ status: 'authed', user: check.status === 'valid' ? check.user : null, token });
    });
    return () => {
      current = false;
    };
  }, []);

  const signIn = useCallback(
    async (identifier: string, password: string, options: SignInOptions = {}): Promise<SignInOutcome> => {
      const { remember = true, autoLogin = false, onValidated } = options;
      const trimmed = identifier.trim();
      const complete = async (token: string, user: AccountUser) => {
        saveAccount({
          identifier: trimmed,
          name: user.name,
          username: user.username,
          userId: user.id,
          password,
          remember,
          autoLogin,
        });
        onSignedInRef.current?.(token);
        if (onValidated) await onValidated();
        storeToken(token);
        setSessionFlag();
        setState({ status: 'authed', user, token });
      };
      const result = await requestSignIn(trimmed, password);
      if (result.twoFactor) {
        return {
          twoFactor: true,
          verify: async (code, trustDevice) => {
            const verified = await verifyTotp(result.cookie, code, trustDevice);
            await complete(verified.token, verified.user);
          },
        };
      }
      await complete(result.token, result.user);
      return { twoFactor: false };
    },
    [],
  );

  const signOut = useCallback(async () => {
    disableAutoLogin();
    clearSessionFlag();
    const token = readToken();
    // The server's answer is not awaited: signing out always completes here, at once.
    if (token !== null) void requestSignOut(token);
    clearToken();
    setState({ status: 'anon', user: null, token: null });
  }, []);

  const patchUser = useCallback((fields: Partial<AccountUser>) => {
    setState((previous) => (previous.user ? { ...previous, user: { ...previous.user, ...fields } } : previous));
  }, []);

  const value = useMemo<AuthValue>(
    () => ({ ...state, signIn, signOut, patchUser }),
    [state, signIn, signOut, patchUser],
  );
  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthValue {
  const value = useContext(AuthContext);
  if (value === null) throw new Error('useAuth 必须在 <AuthProvider> 内使用');
  return value;
}
