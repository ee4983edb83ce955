import { describe, expect, it } from 'vitest';
import { idsOf } from './timelineList';

describe('the ids of the loaded messages, read in place', () => {
  const messages = ['a', 'b', 'c', 'd', 'e'].map((id) => ({ id }));
  const ids = idsOf(messages);

  it.each<[string, number]>([
    ['a', 0],
    ['b', 1],
    ['c', 2],
    ['d', 3],
    ['e', 4],
    ['x', -1],
  ])('finds %s where an array of the ids would', (id, at) => {
    expect(ids.indexOf(id)).toBe(at);
    expect(messages.map((message) => message.id).indexOf(id)).toBe(at);
  });

  it.each<[number, string | undefined]>([
    [0, 'a'],
    [4, 'e'],
    [5, undefined],
    [-1, 'e'],
  ])('reads position %i as an array would', (index, id) => {
    expect(ids.at(index)).toBe(id);
  });

  it('holds nothing for an empty list', () => {
    const none = idsOf([]);
    expect([none.length, none.at(0), none.indexOf('a')]).toEqual([0, undefined, -1]);
  });
});
