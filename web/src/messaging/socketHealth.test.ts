import { describe, expect, it } from 'vitest';
import { HIDDEN_LONG_MS, HIDDEN_SLEEP_LATENESS_MS, pathDead, SLEEP_LATENESS_MS, type HealthSignal } from './socketHealth';

describe('when an open socket is taken to be dead', () => {
  const wake = (late: number, hidden = false): HealthSignal => ({ kind: 'wake-check', dueAt: 1_000, firedAt: 1_000 + late, hidden });
  const ping = (answering: boolean, pinged: boolean, heardSincePing: boolean): HealthSignal => ({
    kind: 'ping-due',
    answering,
    pinged,
    heardSincePing,
  });

  it.each<[string, HealthSignal, boolean]>([
    ['a wake check on time', wake(0), false],
    ['a wake check a little late (a busy page)', wake(SLEEP_LATENESS_MS), false],
    ['a wake check far later than due (the computer slept)', wake(SLEEP_LATENESS_MS + 1), true],
    ['a wake check early (the clock was set back)', wake(-3_600_000), false],
    ['a hidden page whose timers the engine held back a minute', wake(60_000, true), false],
    ['a hidden page whose wake check came far later still', wake(HIDDEN_SLEEP_LATENESS_MS + 1, true), true],
    ['visible again after a short while hidden', { kind: 'visible', hiddenSince: 0, at: HIDDEN_LONG_MS - 1 }, false],
    ['visible again after being hidden long', { kind: 'visible', hiddenSince: 0, at: HIDDEN_LONG_MS }, true],
    ['visible without having been hidden', { kind: 'visible', hiddenSince: null, at: HIDDEN_LONG_MS }, false],
    ['online after offline', { kind: 'online', offlineSeen: true }, true],
    ['online without offline before it', { kind: 'online', offlineSeen: false }, false],
    ['a request without network, nothing heard since it went out', { kind: 'request-failed', startedAt: 500, heardAt: 400 }, true],
    ['a request without network, heard at the moment it went out', { kind: 'request-failed', startedAt: 500, heardAt: 500 }, true],
    ['a request without network, the server heard on the socket since', { kind: 'request-failed', startedAt: 500, heardAt: 600 }, false],
    ['a ping due, the last one unanswered by a server that answers', ping(true, true, false), true],
    ['a ping due, the last one answered', ping(true, true, true), false],
    ['a ping due, the server never answered one', ping(false, true, false), false],
    ['the first ping due', ping(false, false, false), false],
  ])('%s: %s', (_label, signal, dead) => {
    expect(pathDead(signal)).toBe(dead);
  });
});
