import { readCredentials, writePassword, writeToken, writeTrustCookie } from '../host/credentials';
import { isDesktopHost } from '../theme/platform';

// The secrets of this machine's accounts: the persistent copy of the bearer token, the
// remembered passwords and the two-step trust-device cookie. Inside the desktop host they
// live in the operating system's credential store (read from the start-up snapshot, written
// asynchronously); in a plain browser the token and passwords last only as long as the page,
// and the trust-device cookie is kept in local storage.

export const TRUST_COOKIE_KEY = 'nv_2fa_trust_device';

export interface SecretStore {
  persistentToken(): string | null;
  setPersistentToken(token: string | null): void;
  password(identifier: string): string | null;
  setPassword(identifier: string, password: string | null): void;
  trustCookie(): string | null;
  setTrustCookie(cookie: string | null): void;
}

function nonEmpty(value: string | null | undefined): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

// A write that the store refuses only loses what is remembered across restarts.
const ignore = () => undefined;

export function hostSecrets(): SecretStore {
  return {
    persistentToken: () => readCredentials().token,
    setPersistentToken: (token) => void writeToken(nonEmpty(token)).catch(ignore),
    password: (identifier) => readCredentials().passwords[identifier] ?? null,
    setPassword: (identifier, password) => void writePassword(identifier, nonEmpty(password)).catch(ignore),
    trustCookie: () => readCredentials().trustCookie,
    setTrustCookie: (cookie) => void writeTrustCookie(nonEmpty(cookie)).catch(ignore),
  };
}

export function browserSecrets(local: () => Storage): SecretStore {
  let token: string | null = null;
  const passwords = new Map<string, string>();
  return {
    persistentToken: () => token,
    setPersistentToken: (next) => {
      token = nonEmpty(next);
    },
    password: (identifier) => passwords.get(identifier) ?? null,
    setPassword: (identifier, password) => {
      const value = nonEmpty(password);
      if (value === null) passwords.delete(identifier);
      else passwords.set(identifier, value);
    },
    trustCookie: () => {
      try {
        return nonEmpty(local().getItem(TRUST_COOKIE_KEY));
      } catch {
        return null;
      }
    },
    setTrustCookie: (cookie) => {
      try {
        const value = nonEmpty(cookie);
        if (value === null) local().removeItem(TRUST_COOKIE_KEY);
        else local().setItem(TRUST_COOKIE_KEY, value);
      } catch {
        // Storage refused: the next sign-in simply asks for the code again.
      }
    },
  };
}

export const secrets: SecretStore = isDesktopHost ? hostSecrets() : browserSecrets(() => window.localStorage);
