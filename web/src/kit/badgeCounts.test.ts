import { describe, expect, it } from 'vitest';
import { countOf, sumCounts, taskbarCount, TASKBAR_COUNT_MAX } from './badgeCounts';

describe('counts from records', () => {
  it.each<{ name: string; value: unknown; count: number }>([
    { name: 'a whole number', value: 7, count: 7 },
    { name: 'zero', value: 0, count: 0 },
    { name: 'a text of digits', value: '99', count: 0 },
    { name: 'NaN', value: Number.NaN, count: 0 },
    { name: 'infinity', value: Number.POSITIVE_INFINITY, count: 0 },
    { name: 'a count below zero', value: -3, count: 0 },
    { name: 'a fraction', value: 2.5, count: 2 },
    { name: 'null', value: null, count: 0 },
    { name: 'nothing', value: undefined, count: 0 },
  ])('$name counts as $count', ({ value, count }) => {
    expect(countOf(value)).toBe(count);
  });

  it('sums to a number where plain addition would make a text', () => {
    expect(sumCounts([0, '99', 0, 2])).toBe(2);
    expect(sumCounts([])).toBe(0);
  });

  it.each<{ name: string; value: unknown; count: number }>([
    { name: 'a count', value: 12, count: 12 },
    { name: 'a text', value: '09902', count: 0 },
    { name: 'more than the mark takes', value: 1e12, count: TASKBAR_COUNT_MAX },
  ])('the taskbar gets $count for $name', ({ value, count }) => {
    expect(taskbarCount(value)).toBe(count);
  });
});
