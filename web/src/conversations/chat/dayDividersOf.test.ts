import { describe, expect, it } from 'vitest';
import { msg } from '../../messaging/store/fixtures.test-support';
import { dayDividers } from '../../theme/format';
import { createDayDividers } from './dayDividersOf';

const on = (id: string, seq: number, createdAt: string) => msg(id, seq, { createdAt });

describe('createDayDividers', () => {
  it('labels the first message of each day as the formatter does over the whole list, again after news', () => {
    const first = [
      on('a', 1, '2026-12-14T01:00:00.000Z'),
      on('b', 2, '2026-12-14T02:00:00.000Z'),
      on('c', 3, '2026-12-15T09:00:00.000Z'),
      on('d', 4, '2026-12-16T03:00:00.000Z'),
    ];
    const dividersOf = createDayDividers();
    expect(dividersOf(first)).toEqual(dayDividers(first));
    const next = [on('z', 0, '2026-12-01T00:00:00.000Z'), ...first, on('e', 5, '2026-12-16T04:00:00.000Z')];
    expect(dividersOf(next)).toEqual(dayDividers(next));
    const grown = [...next, on('f', 6, '2026-12-16T05:00:00.000Z'), on('g', 7, '2026-12-17T01:00:00.000Z')];
    expect(dividersOf(grown)).toEqual(dayDividers(grown));
  });
});
