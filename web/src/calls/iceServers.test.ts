import { afterEach, describe, expect, it, vi } from 'vitest';
import { deferred, type Deferred } from '../deferred.test-support';
import type { TurnCredentials } from '../messaging/api';
import { createIceServerProvider, defaultIceServers, relayCacheOf, type IceServer } from './iceServers';

const STUN: IceServer[] = [{ urls: ['stun:stun.example.test:19302'] }];

function credentials(over: Partial<TurnCredentials> = {}): TurnCredentials {
  return { urls: ['turn:relay.test:3478'], username: 'u', credential: 'c', ttlSec: 3600, ...over };
}

function setup(reply: () => Promise<TurnCredentials>) {
  let now = 1_000_000;
  let owner: string | null = 'token-a';
  const fetchCredentials = vi.fn(reply);
  const provider = createIceServerProvider({ fetchCredentials, now: () => now, fallback: STUN, owner: () => owner });
  return {
    provider,
    fetchCredentials,
    advance: (ms: number) => (now += ms),
    signInAs: (next: string | null) => (owner = next),
  };
}

describe('relayCacheOf', () => {
  it.each([
    // Below the floor the credentials' own lifetime wins: they are never kept once they lapse.
    [0, 0],
    [30, 30_000],
    [60, 60_000],
    [300, 60_000],
    [360, 60_000],
    [3600, 3_300_000],
  ])('keeps credentials of %i s for %i ms', (ttlSec, lifetimeMs) => {
    expect(relayCacheOf(credentials({ ttlSec }), 5)?.expireAt).toBe(5 + lifetimeMs);
  });

  it('reads a missing lifetime as 0', () => {
    const { ttlSec: _ttl, ...reply } = credentials();
    expect(relayCacheOf(reply as TurnCredentials, 5)?.expireAt).toBe(5);
  });

  it.each([
    ['both given', credentials(), { urls: ['turn:relay.test:3478'], username: 'u', credential: 'c' }],
    ['no username', credentials({ username: '' }), { urls: ['turn:relay.test:3478'] }],
    ['no credential', credentials({ credential: '' }), { urls: ['turn:relay.test:3478'] }],
  ])('adds the login only when both parts are there: %s', (_name, reply, server) => {
    expect(relayCacheOf(reply, 0)?.servers).toEqual([server]);
  });

  it('gives nothing for an empty list of addresses', () => {
    expect(relayCacheOf(credentials({ urls: [] }), 0)).toBeNull();
  });
});

describe('defaultIceServers', () => {
  it('names the STUN host on its port, or nothing for an empty host', () => {
    expect(defaultIceServers('stun.example.test')).toEqual(STUN);
    expect(defaultIceServers('')).toEqual([]);
  });
});

describe('ICE server provider', () => {
  it('caches the relay for its lifetime and asks again once it expires', async () => {
    const { provider, fetchCredentials, advance } = setup(async () => credentials({ ttlSec: 200 }));
    const relay = [{ urls: ['turn:relay.test:3478'], username: 'u', credential: 'c' }];
    expect(await provider.getIceServers()).toEqual(relay);
    advance(59_999);
    expect(await provider.getIceServers()).toEqual(relay);
    expect(fetchCredentials).toHaveBeenCalledTimes(1);
    advance(1);
    await provider.getIceServers();
    expect(fetchCredentials).toHaveBeenCalledTimes(2);
  });

  it('shares one request between concurrent callers', async () => {
    let resolve!: (reply: TurnCredentials) => void;
    const { provider, fetchCredentials } = setup(() => new Promise((r) => (resolve = r)));
    const first = provider.getIceServers();
    const second = provider.getIceServers();
    provider.prefetchIceServers();
    expect(provider.iceServersNow()).toEqual(STUN);
    expect(fetchCredentials).toHaveBeenCalledTimes(1);
    resolve(credentials());
    expect(await first).toEqual(await second);
    expect(provider.iceServersNow()[0]?.urls).toEqual(['turn:relay.test:3478']);
  });

  it.each([
    ['a failed request', () => Promise.reject(new Error('offline'))],
    ['an empty list', async () => credentials({ urls: [] })],
  ])('falls back to STUN without caching after %s, and asks again next time', async (_name, reply) => {
    const { provider, fetchCredentials } = setup(reply);
    expect(await provider.getIceServers()).toEqual(STUN);
    expect(await provider.getIceServers()).toEqual(STUN);
    expect(fetchCredentials).toHaveBeenCalledTimes(2);
  });

  it('keeps the last valid relay when a later refresh fails', async () => {
    let fail = false;
    const { provider, advance } = setup(async () => {
      if (fail) throw new Error('offline');
      return credentials({ ttlSec: 200 });
    });
    await provider.getIceServers();
    fail = true;
    advance(60_000);
    expect(await provider.getIceServers()).toEqual(STUN);
  });

  it('iceServersNow answers at once and starts a refresh when the cache is missing', async () => {
    const { provider, fetchCredentials } = setup(async () => credentials());
    expect(provider.iceServersNow()).toEqual(STUN);
    expect(fetchCredentials).toHaveBeenCalledTimes(1);
    await provider.getIceServers();
    expect(provider.iceServersNow()[0]?.username).toBe('u');
    expect(fetchCredentials).toHaveBeenCalledTimes(1);
  });

  it('never hands one account\'s relay login to the next', async () => {
    let user = 'a';
    const { provider, fetchCredentials, signInAs } = setup(async () => credentials({ username: user }));
    expect((await provider.getIceServers())[0]?.username).toBe('a');
    signInAs('token-b');
    user = 'b';
    expect(provider.iceServersNow()).toEqual(STUN);
    expect((await provider.getIceServers())[0]?.username).toBe('b');
    expect(fetchCredentials).toHaveBeenCalledTimes(2);
  });

  /** Each credential request waits for the test to answer it, account A first, then B. */
  function accountSwitchInFlight() {
    const replies: Deferred<TurnCredentials>[] = [];
    const world = setup(() => {
      const reply = deferred<TurnCredentials>();
      replies.push(reply);
      return reply.promise;
    });
    const forA = world.provider.getIceServers();
    world.signInAs('token-b');
    const forB = world.provider.getIceServers();
    const answer = (index: number) => replies[index]!.resolve(credentials({ username: index === 0 ? 'a' : 'b' }));
    return { ...world, forA, forB, answerA: () => answer(0), answerB: () => answer(1) };
  }

  it('keeps one request per account while an old account\'s request ends', async () => {
    const { provider, fetchCredentials, forA, forB, answerA, answerB } = accountSwitchInFlight();
    expect(fetchCredentials).toHaveBeenCalledTimes(2);
    answerA();
    await forA;
    const joined = provider.getIceServers();
    expect(fetchCredentials).toHaveBeenCalledTimes(2);
    answerB();
    expect((await forB)[0]?.username).toBe('b');
    expect((await joined)[0]?.username).toBe('b');
  });

  it.each([
    ['before', true],
    ['after', false],
  ])('never lets the old account\'s reply into the cache, answered %s the new one', async (_when, oldFirst) => {
    const { provider, fetchCredentials, forA, forB, answerA, answerB } = accountSwitchInFlight();
    if (oldFirst) answerA();
    answerB();
    if (!oldFirst) answerA();
    await Promise.all([forA, forB]);
    expect(provider.iceServersNow()[0]?.username).toBe('b');
    expect(fetchCredentials).toHaveBeenCalledTimes(2);
  });

  it('hands out copies of the fallback so a caller cannot change it', async () => {
    const { provider } = setup(() => Promise.reject(new Error('offline')));
    const servers = await provider.getIceServers();
    servers[0]!.urls.push('stun:evil.test');
    expect(await provider.getIceServers()).toEqual(STUN);
  });
});

describe('fresh servers for a connection about to be built', () => {
  const RELAY = { urls: ['turn:relay.test:3478'], username: 'u', credential: 'c' };

  function pending() {
    const replies: Deferred<TurnCredentials>[] = [];
    const world = setup(() => {
      const reply = deferred<TurnCredentials>();
      replies.push(reply);
      return reply.promise;
    });
    return { ...world, replies };
  }

  afterEach(() => vi.useRealTimers());

  it('waits for the refresh of a lapsed cache instead of taking the fallback', async () => {
    vi.useFakeTimers();
    const { provider, replies } = pending();
    const fresh = provider.iceServersFresh(3000);
    vi.advanceTimersByTime(2999);
    replies[0]!.resolve(credentials());
    expect(await fresh).toEqual([RELAY]);
  });

  it('takes the fallback once the refresh outlasts the wait, and never fails', async () => {
    vi.useFakeTimers();
    const { provider, replies } = pending();
    const late = provider.iceServersFresh(3000);
    vi.advanceTimersByTime(3000);
    expect(await late).toEqual(STUN);
    replies[0]!.reject(new Error('offline'));
    expect(await provider.iceServersFresh(3000)).toEqual(STUN);
  });

  it('answers from a valid cache without asking', async () => {
    const { provider, fetchCredentials } = setup(async () => credentials());
    await provider.getIceServers();
    expect(await provider.iceServersFresh(3000)).toEqual([RELAY]);
    expect(fetchCredentials).toHaveBeenCalledTimes(1);
  });

  it('refreshes a valid cache on demand, sharing one request, and tells the listeners', async () => {
    let user = 'a';
    const { provider, fetchCredentials } = setup(async () => credentials({ username: user }));
    await provider.getIceServers();
    const changed = vi.fn();
    const unsubscribe = provider.onIceServersChanged(changed);
    user = 'b';
    const [first, second] = await Promise.all([provider.refreshIceServers(), provider.refreshIceServers()]);
    expect(fetchCredentials).toHaveBeenCalledTimes(2);
    expect([first[0]?.username, second[0]?.username, provider.iceServersNow()[0]?.username]).toEqual(['b', 'b', 'b']);
    expect(changed).toHaveBeenCalledTimes(1);
    expect(changed).toHaveBeenCalledWith([expect.objectContaining({ username: 'b' })]);
    unsubscribe();
    await provider.refreshIceServers();
    expect(changed).toHaveBeenCalledTimes(1);
  });

  it('keeps the valid cache when a refresh on demand fails', async () => {
    let fail = false;
    const { provider } = setup(async () => {
      if (fail) throw new Error('offline');
      return credentials();
    });
    await provider.getIceServers();
    fail = true;
    expect(await provider.refreshIceServers()).toEqual([RELAY]);
  });
});
