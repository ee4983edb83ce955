import { describe, expect, it } from 'vitest';
import { hashOf, KeyedTable } from './keyedTable';

const sorted = <T>(table: KeyedTable<T>) => [...table.entries()].sort(([a], [b]) => (a < b ? -1 : 1));
const sortedOf = <T>(model: Map<string, T>) => [...model.entries()].sort(([a], [b]) => (a < b ? -1 : 1));

describe('KeyedTable', () => {
  it.each([
    ['a few keys', 12],
    ['many keys, so branches split several levels deep', 5_000],
  ])('matches a plain map over a walk of puts and removals (%s)', (_name, keySpace) => {
    let table = KeyedTable.empty<number>();
    const model = new Map<string, number>();
    const versions: Array<[KeyedTable<number>, Array<[string, number]>]> = [];
    let seed = 11;
    const next = (n: number) => (seed = (seed * 48271) % 2147483647) % n;
    for (let step = 0; step < 3_000; step++) {
      const key = next(3) === 0 ? String(next(keySpace)) : `c_${next(keySpace)}`;
      if (next(4) === 0) {
        table = table.remove(key);
        model.delete(key);
      } else {
        table = table.set(key, step);
        model.set(key, step);
      }
      expect(table.get(key)).toBe(model.get(key));
      if (step % 500 === 0) versions.push([table, sortedOf(model)]);
    }
    expect(table.size).toBe(model.size);
    expect(sorted(table)).toEqual(sortedOf(model));
    // Every earlier version still holds what it held.
    for (const [version, entries] of versions) expect(sorted(version)).toEqual(entries);
  });

  it('answers the very same table when nothing changes', () => {
    const value = { id: 'x' };
    const table = KeyedTable.from([
      ['a', value],
      ['b', { id: 'y' }],
    ]);
    expect(table.set('a', value)).toBe(table);
    expect(table.remove('missing')).toBe(table);
    expect(table.update('missing', () => ({ id: 'z' }))).toBe(table);
    expect(table.update('a', (held) => held)).toBe(table);
  });

  it('changes only the entry put and keeps the other values as they were', () => {
    const kept = { id: 'kept' };
    const table = KeyedTable.from([
      ['kept', kept],
      ['changed', { id: 'old' }],
    ]);
    const next = table.set('changed', { id: 'new' });
    expect(next).not.toBe(table);
    expect(next.get('kept')).toBe(kept);
    expect(next.get('changed')).toEqual({ id: 'new' });
    expect(table.get('changed')).toEqual({ id: 'old' });
    expect([next.size, table.size]).toEqual([2, 2]);
  });

  it('keeps keys apart whose whole hashes are equal', () => {
    const [a, b] = ['k32728', 'k261234'];
    expect(hashOf(a)).toBe(hashOf(b));
    const both = KeyedTable.from([
      [a, 1],
      [b, 2],
      ['other', 3],
    ]);
    expect([both.get(a), both.get(b), both.size]).toEqual([1, 2, 3]);
    expect(both.set(b, 2)).toBe(both);
    const one = both.remove(a);
    expect([one.get(a), one.get(b), one.size]).toEqual([undefined, 2, 2]);
    expect(sorted(one.set(a, 4))).toEqual([
      [b, 2],
      [a, 4],
      ['other', 3],
    ]);
  });

  it.each([
    ['one key', ['a']],
    ['keys with equal whole hashes beside others', ['k32728', 'x', 'k261234', 'y', 'k32728']],
    ['many keys, duplicates and integer-like ids among them', Array.from({ length: 3_000 }, (_, i) => (i % 7 === 0 ? String(i % 400) : `c_${(i * 31) % 2_500}`))],
  ])('built at once, holds what putting the entries one by one holds, in the same order (%s)', (_name, keys) => {
    const entries = keys.map((key, i) => [key, i] as const);
    const put = entries.reduce((table, [key, value]) => table.set(key, value), KeyedTable.empty<number>());
    const built = KeyedTable.from(entries);
    expect([...built.entries()]).toEqual([...put.entries()]);
    expect(built.size).toBe(put.size);
    // And it changes as that one does.
    const taken = keys.filter((_, i) => i % 3 === 0);
    const afterPut = taken.reduce((table, key) => table.remove(key), put.set('new', -1));
    const afterBuilt = taken.reduce((table, key) => table.remove(key), built.set('new', -1));
    expect([...afterBuilt.entries()]).toEqual([...afterPut.entries()]);
    expect(afterBuilt.size).toBe(afterPut.size);
  });

  it('empties to the empty table', () => {
    expect(KeyedTable.from([['a', 1]]).remove('a')).toBe(KeyedTable.empty());
  });
});
