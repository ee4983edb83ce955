// Which ICE servers a peer connection uses: the relay credentials of the messaging server while
// they are valid, else the public STUN server. Calls and discussion rooms share one cache.

import { apiGetTurnCredentials, type TurnCredentials } from '../messaging/api';
import { readToken } from '../account/token';
import { settings } from '../settings';

export interface IceServer {
  urls: string[];
  username?: string;
  credential?: string;
}

export interface IceServerCache {
  servers: IceServer[];
  /** Milliseconds since the epoch. */
  expireAt: number;
}

/** A cache entry belongs to the session whose credentials it holds. */
interface OwnedCache extends IceServerCache {
  owner: string | null;
}

const STUN_PORT = 19302;
/** Credentials are dropped this long before the server lets them lapse… */
const CACHE_MARGIN_SEC = 300;
/** …but kept at least this long, so a short lifetime does not mean a request per call, and never
 *  past their own lifetime. */
const CACHE_FLOOR_SEC = 60;

/** An empty host means no STUN server at all (tests on one machine need none). */
export function defaultIceServers(stunHost: string): IceServer[] {
  return stunHost === '' ? [] : [{ urls: [`stun:${stunHost}:${STUN_PORT}`] }];
}

export const DEFAULT_ICE_SERVERS: readonly IceServer[] = defaultIceServers(settings.stunHost);

/** The relay entry of a credential reply, or null when the reply names no relay. */
export function relayCacheOf(reply: TurnCredentials, now: number): IceServerCache | null {
  const urls = Array.isArray(reply.urls) ? reply.urls.filter((url) => typeof url === 'string' && url !== '') : [];
  if (urls.length === 0) return null;
  const server: IceServer = { urls };
  if (reply.username && reply.credential) {
    server.username = reply.username;
    server.credential = reply.credential;
  }
  const ttlSec = Number.isFinite(reply.ttlSec) ? reply.ttlSec : 0;
  const keptSec = Math.min(Math.max(ttlSec, 0), Math.max(CACHE_FLOOR_SEC, ttlSec - CACHE_MARGIN_SEC));
  return { servers: [server], expireAt: now + keptSec * 1000 };
}

/** How long a connection about to be built waits for lapsed credentials to be renewed. */
export const ICE_REFRESH_WAIT_MS = 3000;

export interface IceServerProvider {
  getIceServers(): Promise<IceServer[]>;
  iceServersNow(): IceServer[];
  prefetchIceServers(): void;
  /** The cached servers while valid; else the refresh's, waited for at most `maxWaitMs`, else
   *  what iceServersNow gives. Never fails. */
  iceServersFresh(maxWaitMs: number): Promise<IceServer[]>;
  /** New credentials even while the cached ones are valid (a connection that would not come up
   *  may have been handed ones the relay no longer takes). Never fails. */
  refreshIceServers(): Promise<IceServer[]>;
  /** Called each time the cache takes new servers; returns the unsubscribe. */
  onIceServersChanged(listener: (servers: IceServer[]) => void): () => void;
}

export interface IceServerProviderDeps {
  fetchCredentials: () => Promise<TurnCredentials>;
  now: () => number;
  fallback: readonly IceServer[];
  /** Who is signed in now: one account's relay login is never handed to the next. */
  owner: () => string | null;
}

export function createIceServerProvider(deps: IceServerProviderDeps): IceServerProvider {
  let cache: OwnedCache | null = null;
  let inFlight: { owner: string | null; request: Promise<IceServer[]> } | null = null;
  const listeners = new Set<(servers: IceServer[]) => void>();
  const fallback = (): IceServer[] => deps.fallback.map((server) => ({ ...server, urls: [...server.urls] }));
  const valid = (): OwnedCache | null =>
    cache && cache.owner === deps.owner() && deps.now() < cache.expireAt ? cache : null;

  async function fetchRelay(owner: string | null): Promise<IceServer[]> {
    try {
      const next = relayCacheOf(await deps.fetchCredentials(), deps.now());
      if (!next) return fallback();
      // The account may have changed while the request ran: its caller still gets the servers,
      // the next account's cache does not.
      if (owner === deps.owner()) {
        cache = { ...next, owner };
        for (const listener of [...listeners]) listener(next.servers);
      }
      return next.servers;
    } catch {
      return fallback();
    }
  }

  /** The request in flight for this account, or a new one. */
  function request(): Promise<IceServer[]> {
    const owner = deps.owner();
    if (inFlight?.owner === owner) return inFlight.request;
    const mine = { owner, request: fetchRelay(owner) };
    inFlight = mine;
    // A request a newer account's request replaced leaves that one marked.
    void mine.request.then(() => {
      if (inFlight === mine) inFlight = null;
    });
    return mine.request;
  }

  function getIceServers(): Promise<IceServer[]> {
    const current = valid();
    return current ? Promise.resolve(current.servers) : request();
  }

  function iceServersNow(): IceServer[] {
    const current = valid();
    if (current) return current.servers;
    void getIceServers();
    return fallback();
  }

  return {
    getIceServers,
    iceServersNow,
    prefetchIceServers() {
      void getIceServers();
    },
    iceServersFresh(maxWaitMs) {
      const current = valid();
      if (current) return Promise.resolve(current.servers);
      return new Promise((resolve) => {
        const timer = setTimeout(() => resolve(iceServersNow()), maxWaitMs);
        void request().then((servers) => {
          clearTimeout(timer);
          resolve(servers);
        });
      });
    },
    async refreshIceServers() {
      const servers = await request();
      // A refresh that fails keeps what is still valid.
      return valid()?.servers ?? servers;
    },
    onIceServersChanged(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

const shared = createIceServerProvider({
  fetchCredentials: () => apiGetTurnCredentials(),
  now: () => Date.now(),
  fallback: DEFAULT_ICE_SERVERS,
  owner: readToken,
});

/** Never fails: without usable credentials it resolves to DEFAULT_ICE_SERVERS. */
export const getIceServers = shared.getIceServers;
/** The cached servers while valid, else DEFAULT_ICE_SERVERS; starts a refresh when needed. */
export const iceServersNow = shared.iceServersNow;
export const prefetchIceServers = shared.prefetchIceServers;
export const iceServersFresh = shared.iceServersFresh;
export const refreshIceServers = shared.refreshIceServers;
export const onIceServersChanged = shared.onIceServersChanged;
