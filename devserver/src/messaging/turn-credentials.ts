// TURN REST credentials for a relay that shares a secret with this server: the relay checks
// them itself, so nothing is stored; each answer is good for `ttlSec` from the moment it is made.
import { createHmac } from 'node:crypto';

export const DEFAULT_TURN_TTL_SEC = 3600;

export interface TurnRelay {
  /** The relay's addresses as the client's ICE configuration takes them ("turn:host:port?transport=udp"). */
  urls: readonly string[];
  /** The relay's static auth secret. */
  secret: string;
  ttlSec: number;
}

export interface TurnCredentials {
  urls: string[];
  username: string;
  credential: string;
  ttlSec: number;
}

/** Without a relay the list is empty: the client then uses its STUN default. */
export const NO_RELAY: Readonly<TurnCredentials> = Object.freeze({ urls: [], username: '', credential: '', ttlSec: DEFAULT_TURN_TTL_SEC });

/** Username "<expiry in unix seconds>:<user id>", credential base64 HMAC-SHA1 of the username. */
export function turnCredentials(relay: TurnRelay | undefined, userId: string, nowMs: number): TurnCredentials {
  if (relay === undefined) return { ...NO_RELAY, urls: [] };
  const username = `${Math.floor(nowMs / 1000) + relay.ttlSec}:${userId}`;
  const credential = createHmac('sha1', relay.secret).update(username).digest('base64');
  return { urls: [...relay.urls], username, credential, ttlSec: relay.ttlSec };
}
