// The messaging server's clock as the page knows it: the offset from the local clock to the
// server's, learnt from the `Date` header of every REST reply. Rules that compare a time the
// server stamped (a message's createdAt, the end of a mute) with "now" take now from here, so a
// computer whose clock is off still offers what the server will allow. Until a reply has told
// it, the server's clock is taken to be the local one.

/** What one reply tells: the server's time, stamped at some moment while the request ran. */
export interface ClockSample {
  /** The server's time as it wrote it, rounded down to `resolutionMs` (a Date header: to the second). */
  serverMs: number;
  resolutionMs: number;
  /** Local clock when the request went out and when its reply came. */
  sentAt: number;
  receivedAt: number;
}

/** The offset (server minus local, ms) lies within [lowMs, highMs]. */
export interface OffsetRange {
  lowMs: number;
  highMs: number;
}

export const DATE_HEADER_RESOLUTION_MS = 1_000;

/** The offsets a sample allows; null for one that says nothing (the local clock went back meanwhile). */
export function offsetRangeOf(sample: ClockSample): OffsetRange | null {
  const { serverMs, resolutionMs, sentAt, receivedAt } = sample;
  if (![serverMs, resolutionMs, sentAt, receivedAt].every(Number.isFinite) || receivedAt < sentAt || resolutionMs < 0) return null;
  return { lowMs: serverMs - receivedAt, highMs: serverMs + resolutionMs - sentAt };
}

/**
 * A range agreeing with the one held narrows it; one that does not means a clock was set
 * meanwhile, so the new range replaces the old.
 */
export function mergeOffset(held: OffsetRange | null, next: OffsetRange): OffsetRange {
  if (held === null) return next;
  const lowMs = Math.max(held.lowMs, next.lowMs);
  const highMs = Math.min(held.highMs, next.highMs);
  return lowMs <= highMs ? { lowMs, highMs } : next;
}

export function offsetOf(range: OffsetRange | null): number {
  return range === null ? 0 : Math.round((range.lowMs + range.highMs) / 2);
}

/** A Date header's time, null when there is none or it cannot be read. */
export function dateHeaderMs(header: string | null): number | null {
  if (header === null) return null;
  const ms = Date.parse(header);
  return Number.isFinite(ms) ? ms : null;
}

export interface ServerClock {
  /** Milliseconds since the epoch on the server's clock. */
  now(): number;
  learn(sample: ClockSample): void;
}

export function createServerClock(localNow: () => number): ServerClock {
  let range: OffsetRange | null = null;
  return {
    now: () => localNow() + offsetOf(range),
    learn(sample) {
      const next = offsetRangeOf(sample);
      if (next !== null) range = mergeOffset(range, next);
    },
  };
}

// One messaging server per page, so one clock: the REST client teaches it, the rules read it.
const clock = createServerClock(() => Date.now());

export const serverNow = (): number => clock.now();

/** Called by the REST client with every reply's Date header and the local times around it. */
export function learnServerTime(dateHeader: string | null, sentAt: number, receivedAt: number): void {
  const serverMs = dateHeaderMs(dateHeader);
  if (serverMs !== null) clock.learn({ serverMs, resolutionMs: DATE_HEADER_RESOLUTION_MS, sentAt, receivedAt });
}
