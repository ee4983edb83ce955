// The two page-wide avatar caches. Photo addresses do not change when a photo does, so a
// global version rides on every address and is raised whenever some photo changed; the
// user's own fresh upload is shown from its file address for a while (the override) until
// every cache in between has caught up. Both live in local storage, shared with the other
// windows through the storage event.

export const AVATAR_VERSION_KEY = 'nv_avatar_version';
export const AVATAR_OVERRIDE_KEY = 'nv_avatar_override';
export const AVATAR_OVERRIDE_TTL_MS = 600_000;
/** The expiry timer fires this much after the override ran out, so it is surely invalid then. */
const EXPIRY_SLACK_MS = 500;

export interface AvatarOverride {
  url: string;
  /** Milliseconds since the epoch when it was set. */
  at: number;
}

/** A positive integer; anything else is 0. */
export function readAvatarVersion(text: string | null): number {
  if (text === null || !/^[0-9]+$/.test(text)) return 0;
  const version = Number(text);
  return Number.isSafeInteger(version) && version > 0 ? version : 0;
}

export function isOverrideValid(entry: AvatarOverride, now: number): boolean {
  return now - entry.at < AVATAR_OVERRIDE_TTL_MS;
}

/** The stored map without the entries that have no text address or ran out. */
export function readAvatarOverrides(text: string | null, now: number): Map<string, AvatarOverride> {
  const map = new Map<string, AvatarOverride>();
  if (text === null) return map;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return map;
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return map;
  for (const [userId, value] of Object.entries(parsed as Record<string, unknown>)) {
    if (typeof value !== 'object' || value === null) continue;
    const { url, at } = value as { url?: unknown; at?: unknown };
    if (typeof url !== 'string' || typeof at !== 'number' || !Number.isFinite(at)) continue;
    const entry = { url, at };
    if (isOverrideValid(entry, now)) map.set(userId, entry);
  }
  return map;
}

export interface AvatarCacheEnvironment {
  storage(): Storage;
  now(): number;
  setTimer(run: () => void, ms: number): unknown;
  clearTimer(handle: unknown): void;
}

export interface AvatarCaches {
  version(): number;
  /** Calls the listener after every version change; returns the unsubscribe. */
  subscribe(listener: () => void): () => void;
  bumpVersion(): void;
  overrideUrl(userId: string): string | undefined;
  setOverride(userId: string, url: string): void;
  clearOverride(userId: string): void;
  /** Applies another window's change of local storage. */
  applyStorageChange(key: string | null, newValue: string | null): void;
}

export function createAvatarCaches(env: AvatarCacheEnvironment): AvatarCaches {
  const read = (key: string): string | null => {
    try {
      return env.storage().getItem(key);
    } catch {
      return null;
    }
  };

  let version = readAvatarVersion(read(AVATAR_VERSION_KEY));
  let overrides = readAvatarOverrides(read(AVATAR_OVERRIDE_KEY), env.now());
  const subscribers = new Set<() => void>();
  const timers = new Map<string, unknown>();

  const notify = () => {
    for (const listener of [...subscribers]) listener();
  };

  const bumpVersion = () => {
    version += 1;
    try {
      env.storage().setItem(AVATAR_VERSION_KEY, String(version));
    } catch {
      // This window still shows the change; the others catch up on their next change.
    }
    notify();
  };

  const storeOverrides = () => {
    try {
      if (overrides.size === 0) env.storage().removeItem(AVATAR_OVERRIDE_KEY);
      else env.storage().setItem(AVATAR_OVERRIDE_KEY, JSON.stringify(Object.fromEntries(overrides)));
    } catch {
      // The override then lives in this window only.
    }
  };

  const stopTimer = (userId: string) => {
    const handle = timers.get(userId);
    if (handle === undefined) return;
    env.clearTimer(handle);
    timers.delete(userId);
  };

  const clearOverride = (userId: string) => {
    stopTimer(userId);
    if (!overrides.has(userId)) return;
    overrides.delete(userId);
    storeOverrides();
    bumpVersion();
  };

  const startTimer = (userId: string, entry: AvatarOverride) => {
    stopTimer(userId);
    const delay = Math.max(0, entry.at + AVATAR_OVERRIDE_TTL_MS - env.now()) + EXPIRY_SLACK_MS;
    timers.set(
      userId,
      env.setTimer(() => {
        timers.delete(userId);
        clearOverride(userId);
      }, delay),
    );
  };

  const startAllTimers = () => {
    for (const userId of [...timers.keys()]) stopTimer(userId);
    for (const [userId, entry] of overrides) startTimer(userId, entry);
  };

  startAllTimers();

  return {
    version: () => version,

    subscribe(listener) {
      subscribers.add(listener);
      return () => {
        subscribers.delete(listener);
      };
    },

    bumpVersion,

    overrideUrl(userId) {
      const entry = overrides.get(userId);
      return entry !== undefined && isOverrideValid(entry, env.now()) ? entry.url : undefined;
    },

    setOverride(userId, url) {
      const entry = { url, at: env.now() };
      overrides.set(userId, entry);
      storeOverrides();
      startTimer(userId, entry);
      bumpVersion();
    },

    clearOverride,

    applyStorageChange(key, newValue) {
      if (key === AVATAR_OVERRIDE_KEY) {
        overrides = readAvatarOverrides(newValue, env.now());
        startAllTimers();
        bumpVersion();
      } else if (key === AVATAR_VERSION_KEY) {
        const theirs = readAvatarVersion(newValue);
        if (theirs <= version) return;
        version = theirs;
        notify();
      }
    },
  };
}

const pageCaches = createAvatarCaches({
  storage: () => window.localStorage,
  now: () => Date.now(),
  setTimer: (run, ms) => setTimeout(run, ms),
  clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
});

if (typeof window !== 'undefined') {
  // The storage event reaches only the other windows of the origin, never the writer.
  window.addEventListener('storage', (event) => pageCaches.applyStorageChange(event.key, event.newValue));
}

export const avatarVersion = pageCaches.version;
export const subscribeAvatarVersion = pageCaches.subscribe;
export const bumpAvatarVersion = pageCaches.bumpVersion;
/** What the chat store calls when some user's photo changed (the live event `user.avatar-updated`). */
export const refreshAllAvatars = pageCaches.bumpVersion;
export const avatarOverrideUrl = pageCaches.overrideUrl;
export const setAvatarOverride = pageCaches.setOverride;
export const clearAvatarOverride = pageCaches.clearOverride;
