import { secrets } from './secrets';

// The bearer token of the account session. It also authorises the messaging server, so the
// REST client and the WebSocket read it afresh for every request. Each window keeps its own
// copy in session storage; the persistent copy (credential store) lets a restarted
// application resume, and is taken over by a window at most once in the page's life.

export const TOKEN_KEY = 'nv_bearer_token';

export interface PersistentTokenSlot {
  persistentToken(): string | null;
  setPersistentToken(token: string | null): void;
}

export interface TokenStore {
  readToken(): string | null;
  storeToken(token: string): void;
  clearToken(): void;
}

export function createTokenStore(session: () => Storage, persistent: PersistentTokenSlot): TokenStore {
  let persistentConsulted = false;

  const sessionCopy = (): string | null => {
    const token = session().getItem(TOKEN_KEY);
    return token === null || token === '' ? null : token;
  };

  return {
    readToken() {
      try {
        const own = sessionCopy();
        if (own !== null) {
          persistentConsulted = true;
          return own;
        }
        if (persistentConsulted) return null;
        persistentConsulted = true;
        const taken = persistent.persistentToken();
        if (taken === null) return null;
        session().setItem(TOKEN_KEY, taken);
        return taken;
      } catch {
        return null;
      }
    },

    storeToken(token) {
      persistentConsulted = true;
      try {
        session().setItem(TOKEN_KEY, token);
      } catch {
        // This window then relies on the persistent copy alone.
      }
      persistent.setPersistentToken(token);
    },

    clearToken() {
      persistentConsulted = true;
      let own: string | null = null;
      try {
        own = sessionCopy();
        session().removeItem(TOKEN_KEY);
      } catch {
        own = null;
      }
      // A newer token that another window stored stays for that window's next start.
      if (own === null || persistent.persistentToken() === own) persistent.setPersistentToken(null);
    },
  };
}

const windowTokens = createTokenStore(() => window.sessionStorage, secrets);

export const readToken = windowTokens.readToken;
export const storeToken = windowTokens.storeToken;
export const clearToken = windowTokens.clearToken;
