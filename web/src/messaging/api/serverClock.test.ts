import { describe, expect, it } from 'vitest';
import { createServerClock, dateHeaderMs, mergeOffset, offsetOf, offsetRangeOf, type ClockSample } from './serverClock';

const sample = (serverMs: number, sentAt: number, receivedAt: number, resolutionMs = 1_000): ClockSample => ({
  serverMs,
  resolutionMs,
  sentAt,
  receivedAt,
});

describe('the offsets one reply allows', () => {
  it.each([
    ['an exact stamp at once', sample(5_000, 1_000, 1_000, 0), { lowMs: 4_000, highMs: 4_000 }],
    ['a stamp to the second at once', sample(5_000, 1_000, 1_000), { lowMs: 4_000, highMs: 5_000 }],
    ['a stamp during a 200 ms request', sample(5_000, 1_000, 1_200, 0), { lowMs: 3_800, highMs: 4_000 }],
    ['a server clock behind', sample(1_000, 5_000, 5_100), { lowMs: -4_100, highMs: -3_000 }],
    ['a local clock set back during the request', sample(5_000, 1_200, 1_000), null],
    ['a stamp that is no number', sample(Number.NaN, 1_000, 1_000), null],
  ])('%s', (_label, given, range) => {
    expect(offsetRangeOf(given)).toEqual(range);
  });
});

describe('merging what the replies tell', () => {
  it.each([
    ['the first range is taken', null, { lowMs: 10, highMs: 20 }, { lowMs: 10, highMs: 20 }],
    ['ranges that agree narrow to what both allow', { lowMs: 0, highMs: 1_000 }, { lowMs: 400, highMs: 1_400 }, { lowMs: 400, highMs: 1_000 }],
    ['a range within the held one is taken', { lowMs: 0, highMs: 1_000 }, { lowMs: 200, highMs: 300 }, { lowMs: 200, highMs: 300 }],
    ['ranges that touch meet at the point', { lowMs: 0, highMs: 1_000 }, { lowMs: 1_000, highMs: 2_000 }, { lowMs: 1_000, highMs: 1_000 }],
    ['a range apart from the held one replaces it (a clock was set)', { lowMs: 0, highMs: 1_000 }, { lowMs: 7_200_000, highMs: 7_201_000 }, { lowMs: 7_200_000, highMs: 7_201_000 }],
  ])('%s', (_label, held, next, merged) => {
    expect(mergeOffset(held, next)).toEqual(merged);
  });

  it.each([
    [null, 0],
    [{ lowMs: 400, highMs: 1_000 }, 700],
    [{ lowMs: -7_201_000, highMs: -7_200_000 }, -7_200_500],
  ])('the offset taken from %j is %i', (range, offset) => {
    expect(offsetOf(range)).toBe(offset);
  });
});

describe('the Date header', () => {
  it.each([
    ['Thu, 17 Dec 2026 08:00:05 GMT', Date.UTC(2026, 11, 17, 8, 0, 5)],
    [null, null],
    ['', null],
    ['yesterday', null],
  ])('%j reads as %j', (header, ms) => {
    expect(dateHeaderMs(header)).toBe(ms);
  });
});

describe('a server clock', () => {
  it('is the local one until a reply tells, then the server time the replies allow', () => {
    let local = 1_000_000;
    const clock = createServerClock(() => local);
    expect(clock.now()).toBe(1_000_000);
    // Server two hours ahead, stamped to the second, during a 100 ms request.
    clock.learn(sample(local + 7_200_000, local - 100, local));
    expect(Math.abs(clock.now() - (local + 7_200_000))).toBeLessThanOrEqual(1_000);
    local += 60_000;
    expect(Math.abs(clock.now() - (local + 7_200_000))).toBeLessThanOrEqual(1_000);
    // The local clock set two hours forward: the next reply says so.
    local += 7_200_000;
    clock.learn(sample(local, local - 50, local));
    expect(Math.abs(clock.now() - local)).toBeLessThanOrEqual(1_000);
  });

  it('ignores a reply that says nothing', () => {
    const clock = createServerClock(() => 5_000);
    clock.learn(sample(Number.NaN, 5_000, 5_000));
    expect(clock.now()).toBe(5_000);
  });
});
