import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  AVATAR_PALETTE,
  avatarColorFor,
  avatarColorHash,
  dayDividers,
  formatClock,
  formatDuration,
  formatListTime,
  formatRelativeTime,
  groupGlyph,
} from './format';

// Local wall-clock times; the suite runs in Europe/Berlin (see vitest.config.ts).
const local = (y: number, mo: number, d: number, h = 12, mi = 0, s = 0) => new Date(y, mo - 1, d, h, mi, s);

describe('time zone of the suite', () => {
  it('has daylight saving time', () => {
    expect(new Date(2026, 0, 15).getTimezoneOffset()).not.toBe(new Date(2026, 6, 15).getTimezoneOffset());
  });
});

describe('formatClock', () => {
  it.each([
    [local(2026, 5, 4, 0, 0), '00:00'],
    [local(2026, 5, 4, 9, 5), '09:05'],
    [local(2026, 5, 4, 23, 59), '23:59'],
  ])('%s gives %s', (time, label) => {
    expect(formatClock(time)).toBe(label);
  });

  it('reads ISO texts in local time', () => {
    expect(formatClock('2026-07-01T10:30:00.000Z')).toBe('12:30');
  });
});

describe('formatListTime', () => {
  // Sunday 2026-05-10; its week began on Monday 2026-05-04.
  const sunday = local(2026, 5, 10, 18, 0);
  it.each([
    ['same day', local(2026, 5, 10, 8, 7), sunday, '08:07'],
    ['the day before', local(2026, 5, 9, 23, 59), sunday, '昨天'],
    ['Monday of this week', local(2026, 5, 4, 9, 0), sunday, '周一'],
    ['Monday 00:00 exactly', local(2026, 5, 4, 0, 0), sunday, '周一'],
    ['Sunday a week earlier', local(2026, 5, 3, 22, 0), sunday, '5月3日'],
    ['last year', local(2025, 12, 31, 10, 0), sunday, '12月31日'],
    ['a time after today', local(2026, 5, 12, 10, 0), sunday, '周二'],
    ['Monday, a message of Saturday', local(2026, 5, 9, 10, 0), local(2026, 5, 11, 9, 0), '5月9日'],
  ])('%s', (_name, time, now, label) => {
    expect(formatListTime(time, now)).toBe(label);
  });

  it.each([
    // Spring forward (2026-03-29 is 23 hours long): now minus 24 h lands on the 28th.
    ['after spring forward', local(2026, 3, 29, 0, 10), local(2026, 3, 30, 0, 30)],
    // Fall back (2026-10-25 is 25 hours long): now minus 24 h is still the 25th.
    ['after fall back', local(2026, 10, 24, 23, 10), local(2026, 10, 25, 23, 30)],
  ])('yesterday is the previous calendar day %s', (_name, time, now) => {
    expect(formatListTime(time, now)).toBe('昨天');
  });

  it('uses the current time when none is given', () => {
    vi.useFakeTimers();
    vi.setSystemTime(local(2026, 5, 10, 18, 0));
    expect(formatListTime(local(2026, 5, 10, 7, 45).toISOString())).toBe('07:45');
    vi.useRealTimers();
  });
});

describe('dayDividers', () => {
  const now = local(2026, 3, 30, 9, 0);
  const msg = (id: string, time: Date) => ({ id, createdAt: time.toISOString() });

  it('labels the first message of each calendar day', () => {
    const labels = dayDividers(
      [
        msg('a', local(2026, 3, 20, 10)),
        msg('b', local(2026, 3, 20, 11)),
        msg('c', local(2026, 3, 29, 0, 10)),
        msg('d', local(2026, 3, 29, 23, 50)),
        msg('e', local(2026, 3, 30, 0, 5)),
      ],
      now,
    );
    expect([...labels]).toEqual([
      ['a', '3月20日 周五'],
      ['c', '昨天'],
      ['e', '今天'],
    ]);
  });

  it('labels again when the order returns to an earlier day', () => {
    const labels = dayDividers(
      [msg('a', local(2026, 3, 30, 8)), msg('b', local(2026, 3, 29, 8)), msg('c', local(2026, 3, 30, 8, 30))],
      now,
    );
    expect([...labels.keys()]).toEqual(['a', 'b', 'c']);
  });

  it('gives an empty map for no messages', () => {
    expect(dayDividers([], now).size).toBe(0);
  });
});

describe('formatRelativeTime', () => {
  const now = local(2026, 6, 15, 14, 0, 0);
  const ago = (ms: number) => new Date(now.getTime() - ms);
  it.each([
    ['two minutes in the future', ago(-120_000), '刚刚'],
    ['59 seconds ago', ago(59_000), '刚刚'],
    ['one minute ago', ago(60_000), '1分钟前'],
    ['59 min 59 s ago', ago(59 * 60_000 + 59_000), '59分钟前'],
    ['60 minutes ago', ago(60 * 60_000), '1小时前'],
    ['13 h 59 min ago, same day', local(2026, 6, 15, 0, 1), '13小时前'],
    ['yesterday', local(2026, 6, 14, 21, 5), '昨天 21:05'],
    ['earlier this year', local(2026, 1, 2, 8, 0), '1月2日'],
    ['an earlier year', local(2024, 11, 30, 8, 0), '2024年11月30日'],
  ])('%s', (_name, time, label) => {
    expect(formatRelativeTime(time, now)).toBe(label);
  });

  it('an hour or more ago yesterday is yesterday, not hours', () => {
    expect(formatRelativeTime(local(2026, 6, 14, 23, 30), local(2026, 6, 15, 0, 45))).toBe('昨天 23:30');
  });

  it('yesterday across the spring clock change', () => {
    expect(formatRelativeTime(local(2026, 3, 29, 0, 10), local(2026, 3, 30, 0, 30))).toBe('昨天 00:10');
  });
});

describe('groupGlyph', () => {
  it.each([
    ['产品组', '产'],
    ['  design', 'd'],
    ['   ', '群'],
    ['', '群'],
    [' 🎉 party', '🎉'],
    ['𠀋字', '𠀋'],
  ])('%j gives %j', (name, glyph) => {
    expect(groupGlyph(name)).toBe(glyph);
  });
});

describe('formatDuration', () => {
  it.each([
    [0, '00:00'],
    [59.9, '00:59'],
    [60, '01:00'],
    [605, '10:05'],
    [3725, '62:05'],
    [6000, '100:00'],
  ])('%d s gives %s', (seconds, label) => {
    expect(formatDuration(seconds)).toBe(label);
  });
});

describe('avatarColorFor', () => {
  it.each([
    ['abc', 440920331, '#646a73'],
    ['', 2166136261, '#14a9ff'],
  ])('%j hashes to %d', (text, hash, colour) => {
    expect(avatarColorHash(text)).toBe(hash);
    expect(avatarColorFor(text)).toBe(colour);
  });

  it('hashes UTF-16 code units, so astral characters count as two', () => {
    // Reference FNV-1a over the two surrogate halves of U+1F600.
    let h = 2166136261;
    for (const unit of [0xd83d, 0xde00]) h = Math.imul(h ^ unit, 16777619) >>> 0;
    expect(avatarColorHash('😀')).toBe(h);
  });

  it('always lands in the palette', () => {
    for (const id of ['u1', 'u2', 'user-42', '张三', 'x'.repeat(500)]) {
      expect(AVATAR_PALETTE).toContain(avatarColorFor(id));
    }
  });
});

beforeEach(() => vi.useRealTimers());
afterEach(() => vi.useRealTimers());
