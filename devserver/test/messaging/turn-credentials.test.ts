import { describe, expect, it } from 'vitest';
import { turnCredentials } from '../../src/messaging/turn-credentials.js';
import { useDevServer } from '../harness.js';
import { clientFor } from './client.js';

const RELAY = { urls: ['turn:127.0.0.1:3478?transport=udp', 'turn:127.0.0.1:3478?transport=tcp'], secret: 'north-relay', ttlSec: 3600 };
// 1,700,000,000 s since the epoch, plus the lifetime.
const NOW_MS = 1_700_000_000_000;

describe('turnCredentials', () => {
  it.each([
    // The credential is what `openssl dgst -sha1 -hmac north-relay -binary | base64` makes of the username.
    ['a one-hour lifetime', RELAY, NOW_MS, '1700003600:u_lin', 'uaWU06HgSnmekc9D9shBr+zVQnU='],
    ['a fraction of a second is dropped from the expiry', RELAY, NOW_MS + 999, '1700003600:u_lin', 'uaWU06HgSnmekc9D9shBr+zVQnU='],
  ])('%s', (_name, relay, now, username, credential) => {
    expect(turnCredentials(relay, 'u_lin', now)).toEqual({ urls: RELAY.urls, username, credential, ttlSec: 3600 });
  });

  it('names the user and its own lifetime in the username, and another secret signs differently', () => {
    const short = turnCredentials({ ...RELAY, ttlSec: 200 }, 'u_chen', NOW_MS);
    expect(short).toMatchObject({ username: '1700000200:u_chen', ttlSec: 200 });
    const other = turnCredentials({ ...RELAY, ttlSec: 200, secret: 'south-relay' }, 'u_chen', NOW_MS);
    expect(other.username).toBe(short.username);
    expect(other.credential).not.toBe(short.credential);
  });

  it('answers an empty list without a relay, and no answer shares the configured list', () => {
    expect(turnCredentials(undefined, 'u_lin', NOW_MS)).toEqual({ urls: [], username: '', credential: '', ttlSec: 3600 });
    const answer = turnCredentials(RELAY, 'u_lin', NOW_MS);
    answer.urls.push('turn:elsewhere');
    expect(turnCredentials(RELAY, 'u_lin', NOW_MS).urls).toEqual(RELAY.urls);
  });
});

describe('/api/turn-credentials with a relay', () => {
  const harness = useDevServer({ testMode: true, turn: { urls: RELAY.urls, secret: RELAY.secret } });

  it('issues credentials for the signed-in user that expire the default hour from now', async () => {
    const lin = await clientFor(harness.server, 'u_lin');
    const before = Math.floor(Date.now() / 1000);
    const reply = await lin.ok('GET', '/api/turn-credentials');
    const after = Math.floor(Date.now() / 1000);
    expect(reply).toMatchObject({ urls: RELAY.urls, ttlSec: 3600 });
    const [expiry, userId] = (reply.username as string).split(':');
    expect(userId).toBe('u_lin');
    expect(Number(expiry)).toBeGreaterThanOrEqual(before + 3600);
    expect(Number(expiry)).toBeLessThanOrEqual(after + 3600);
    expect(reply.credential).toBe(turnCredentials(RELAY, 'u_lin', Number(expiry) * 1000 - 3600_000).credential);
  });

  it('asks for a signed-in user', async () => {
    const response = await fetch(`${harness.server.messagingUrl}/api/turn-credentials`);
    expect(response.status).toBe(401);
  });
});
