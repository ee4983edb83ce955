import { describe, expect, it, vi } from 'vitest';
import {
  AVATAR_OVERRIDE_KEY,
  AVATAR_OVERRIDE_TTL_MS,
  AVATAR_VERSION_KEY,
  createAvatarCaches,
  readAvatarOverrides,
  readAvatarVersion,
  type AvatarCacheEnvironment,
} from './avatarCaches';

class MemoryStorage implements Storage {
  items = new Map<string, string>();
  failWrites = false;
  get length() {
    return this.items.size;
  }
  clear() {
    this.items.clear();
  }
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  key(index: number) {
    return [...this.items.keys()][index] ?? null;
  }
  removeItem(key: string) {
    if (this.failWrites) throw new DOMException('full', 'QuotaExceededError');
    this.items.delete(key);
  }
  setItem(key: string, value: string) {
    if (this.failWrites) throw new DOMException('full', 'QuotaExceededError');
    this.items.set(key, value);
  }
}

/** One window's caches over a shared storage, with a hand-driven clock and timers. */
function windowOver(storage: MemoryStorage, clock: { now: number }) {
  const timers = new Map<number, { at: number; run: () => void }>();
  let nextId = 1;
  const env: AvatarCacheEnvironment = {
    storage: () => storage,
    now: () => clock.now,
    setTimer(run, ms) {
      const id = nextId++;
      timers.set(id, { at: clock.now + ms, run });
      return id;
    },
    clearTimer: (id) => timers.delete(id as number),
  };
  const caches = createAvatarCaches(env);
  const changes = vi.fn();
  caches.subscribe(changes);
  const advance = (ms: number) => {
    clock.now += ms;
    for (const [id, timer] of [...timers]) {
      if (timer.at <= clock.now && timers.delete(id)) timer.run();
    }
  };
  return { caches, changes, timers, advance };
}

function setup(initial: Record<string, string> = {}) {
  const storage = new MemoryStorage();
  for (const [key, value] of Object.entries(initial)) storage.setItem(key, value);
  const clock = { now: 1_700_000_000_000 };
  return { storage, clock, ...windowOver(storage, clock) };
}

describe('stored values', () => {
  it.each<[string | null, number]>([
    [null, 0],
    ['', 0],
    ['7', 7],
    ['0', 0],
    ['-3', 0],
    ['2.5', 0],
    ['1e3', 0],
    [' 4', 0],
    ['abc', 0],
    ['99999999999999999999', 0],
  ])('version %j reads as %d', (text, version) => {
    expect(readAvatarVersion(text)).toBe(version);
  });

  it('keeps only overrides with a text address that are still valid', () => {
    const now = 1_000_000_000;
    const stored = JSON.stringify({
      fresh: { url: 'https://a/f.webp', at: now - 1000 },
      edge: { url: 'https://a/e.webp', at: now - AVATAR_OVERRIDE_TTL_MS },
      noText: { url: 42, at: now },
      noTime: { url: 'https://a/n.webp' },
      junk: 'x',
    });
    expect([...readAvatarOverrides(stored, now)]).toEqual([['fresh', { url: 'https://a/f.webp', at: now - 1000 }]]);
    for (const broken of ['{', '[1,2]', 'null', '"text"']) expect(readAvatarOverrides(broken, now).size).toBe(0);
  });
});

describe('version', () => {
  it('starts from storage, grows by one per bump, is stored and tells every subscriber', () => {
    const { caches, changes, storage } = setup({ [AVATAR_VERSION_KEY]: '4' });
    const second = vi.fn();
    const unsubscribe = caches.subscribe(second);
    caches.bumpVersion();
    expect(caches.version()).toBe(5);
    expect(storage.getItem(AVATAR_VERSION_KEY)).toBe('5');
    expect(changes).toHaveBeenCalledTimes(1);
    expect(second).toHaveBeenCalledTimes(1);
    unsubscribe();
    caches.bumpVersion();
    expect(second).toHaveBeenCalledTimes(1);
    expect(changes).toHaveBeenCalledTimes(2);
  });

  it('a failed write still changes this window', () => {
    const { caches, changes, storage } = setup();
    storage.failWrites = true;
    caches.bumpVersion();
    expect(caches.version()).toBe(1);
    expect(changes).toHaveBeenCalledTimes(1);
  });
});

describe('overrides', () => {
  it('shows the upload at once, expires after ten minutes and then raises the version', () => {
    const { caches, changes, storage, advance } = setup();
    caches.setOverride('u_1', 'https://acc/files/a.webp');
    expect(caches.overrideUrl('u_1')).toBe('https://acc/files/a.webp');
    expect(JSON.parse(storage.getItem(AVATAR_OVERRIDE_KEY)!)).toEqual({
      u_1: { url: 'https://acc/files/a.webp', at: expect.any(Number) },
    });
    expect(caches.version()).toBe(1);

    advance(AVATAR_OVERRIDE_TTL_MS - 1);
    expect(caches.overrideUrl('u_1')).toBe('https://acc/files/a.webp');
    advance(1);
    expect(caches.overrideUrl('u_1')).toBeUndefined();
    // Still in the map until the timer's slack has passed.
    expect(storage.getItem(AVATAR_OVERRIDE_KEY)).not.toBeNull();
    advance(499);
    expect(caches.version()).toBe(1);
    advance(1);
    expect(storage.getItem(AVATAR_OVERRIDE_KEY)).toBeNull();
    expect(caches.version()).toBe(2);
    expect(changes).toHaveBeenCalledTimes(2);
  });

  it('setting again restarts the timer; the map keeps the other users', () => {
    const { caches, advance, storage, timers } = setup();
    caches.setOverride('u_1', 'https://acc/1.webp');
    caches.setOverride('u_2', 'https://acc/2.webp');
    advance(300_000);
    caches.setOverride('u_1', 'https://acc/1b.webp');
    expect(timers.size).toBe(2);
    advance(300_500);
    expect(caches.overrideUrl('u_2')).toBeUndefined();
    expect(caches.overrideUrl('u_1')).toBe('https://acc/1b.webp');
    expect(Object.keys(JSON.parse(storage.getItem(AVATAR_OVERRIDE_KEY)!))).toEqual(['u_1']);
  });

  it('clearing stops the timer and bumps only when there was an override', () => {
    const { caches, changes, timers, storage } = setup();
    caches.clearOverride('u_1');
    expect(changes).not.toHaveBeenCalled();
    caches.setOverride('u_1', 'https://acc/1.webp');
    caches.clearOverride('u_1');
    expect(timers.size).toBe(0);
    expect(storage.getItem(AVATAR_OVERRIDE_KEY)).toBeNull();
    expect(caches.overrideUrl('u_1')).toBeUndefined();
    expect(caches.version()).toBe(2);
  });

  it('overrides loaded at start get their timers, from the time they were set', () => {
    const now = 1_700_000_000_000;
    const { caches, advance, timers } = setup({
      [AVATAR_OVERRIDE_KEY]: JSON.stringify({ u_1: { url: 'https://acc/1.webp', at: now - 599_000 } }),
    });
    expect(caches.overrideUrl('u_1')).toBe('https://acc/1.webp');
    expect([...timers.values()][0]!.at).toBe(now + 1_500);
    advance(1_500);
    expect(caches.overrideUrl('u_1')).toBeUndefined();
    expect(caches.version()).toBe(1);
  });
});

describe('other windows', () => {
  it('an override set in one window shows in the other, which bumps its version', () => {
    const { storage, clock, caches: first } = setup();
    const second = windowOver(storage, clock);
    first.setOverride('u_1', 'https://acc/1.webp');
    second.caches.applyStorageChange(AVATAR_OVERRIDE_KEY, storage.getItem(AVATAR_OVERRIDE_KEY));
    expect(second.caches.overrideUrl('u_1')).toBe('https://acc/1.webp');
    expect(second.changes).toHaveBeenCalledTimes(1);
    expect(second.timers.size).toBe(1);

    first.clearOverride('u_1');
    second.caches.applyStorageChange(AVATAR_OVERRIDE_KEY, null);
    expect(second.caches.overrideUrl('u_1')).toBeUndefined();
    expect(second.timers.size).toBe(0);
  });

  it('adopts a higher version without storing it, ignores a lower one and other keys', () => {
    const { caches, changes, storage } = setup({ [AVATAR_VERSION_KEY]: '3' });
    storage.failWrites = true;
    caches.applyStorageChange(AVATAR_VERSION_KEY, '9');
    expect(caches.version()).toBe(9);
    expect(changes).toHaveBeenCalledTimes(1);
    caches.applyStorageChange(AVATAR_VERSION_KEY, '5');
    caches.applyStorageChange(AVATAR_VERSION_KEY, 'junk');
    caches.applyStorageChange('nv-theme', 'dark');
    caches.applyStorageChange(null, null);
    expect(caches.version()).toBe(9);
    expect(changes).toHaveBeenCalledTimes(1);
    expect(storage.getItem(AVATAR_VERSION_KEY)).toBe('3');
  });
});
