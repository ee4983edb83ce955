import { expect, it } from 'vitest';
import { sameRecord } from './sameRecord';

it.each<[string, unknown, unknown, boolean]>([
  ['equal nested records', { id: 'c1', peer: { id: 'u1', online: true }, tags: ['a'] }, { id: 'c1', peer: { id: 'u1', online: true }, tags: ['a'] }, true],
  ['a nested member differs', { peer: { online: true } }, { peer: { online: false } }, false],
  ['a member more', { id: 'a' }, { id: 'a', muted: false }, false],
  ['null against a record', { lastMessage: null }, { lastMessage: {} }, false],
  ['an absent member against an undefined one', { a: 1, b: undefined }, { a: 1, c: undefined }, false],
  ['an array against a record with the same keys', ['x'], { 0: 'x' }, false],
  ['array order', [1, 2], [2, 1], false],
])('%s', (_name, a, b, same) => {
  expect(sameRecord(a, b)).toBe(same);
});
