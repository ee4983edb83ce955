import { describe, expect, it } from 'vitest';
import type { Conversation } from '../../messaging/api';
import { ALL_ENTRY_SLOT, reorderedIds, slotOverRow } from './groupDrag';
import { convGroupRows, friendGroupRows, renameTarget } from './groupRows';

describe('group list drops', () => {
  const ids = ['a', 'b', 'c', 'd'];

  it.each([
    ['on its own upper half', 'b', 1, null],
    ['on its own lower half', 'b', 2, null],
    ['just below the row above it', 'c', slotOverRow(1, 30, 34), null],
    ['on the upper half of the all entry', 'c', ALL_ENTRY_SLOT, ['c', 'a', 'b', 'd']],
    ['on the upper half of the first row', 'd', slotOverRow(0, 3, 34), ['d', 'a', 'b', 'c']],
    ['below the last row', 'a', slotOverRow(3, 20, 34), ['b', 'c', 'd', 'a']],
    ['two rows further down', 'a', 3, ['b', 'c', 'a', 'd']],
    ['one row up', 'c', 1, ['a', 'c', 'b', 'd']],
    ['a group that is gone', 'x', 0, null],
    ['a slot past the list', 'a', 9, null],
  ])('dropping %s', (_case, dragged, slot, expected) => {
    expect(reorderedIds(ids, dragged, slot)).toEqual(expected);
  });

  it('splits each row at its middle', () => {
    expect([slotOverRow(2, 0, 34), slotOverRow(2, 16.9, 34), slotOverRow(2, 17, 34), slotOverRow(2, 33, 34)]).toEqual([
      2, 2, 3, 3,
    ]);
  });
});

const chat = (id: string, type: Conversation['type']) => ({ id, type }) as Conversation;

describe('group list counts', () => {
  it('counts friend groups by their friends', () => {
    const rows = friendGroupRows([
      { id: 'g1', name: '同事', friends: [{ id: 'u1' }, { id: 'u2' }] as never },
      { id: 'g2', name: '空', friends: [] },
    ]);
    expect(rows).toEqual([
      { id: 'g1', name: '同事', count: 2 },
      { id: 'g2', name: '空', count: 0 },
    ]);
  });

  it('counts conversation groups over group chats only, once in every group a chat carries', () => {
    const assigned: Record<string, string[]> = { c_team: ['work', 'fun'], c_p2p: ['work'], c_other: ['fun'] };
    const groupChats = [chat('c_team', 'group'), chat('c_other', 'group'), chat('c_free', 'group')];
    const rows = convGroupRows(
      [
        { id: 'work', name: '工作', sortOrder: 1 },
        { id: 'fun', name: '兴趣', sortOrder: 2 },
        { id: 'none', name: '空', sortOrder: 3 },
      ],
      groupChats,
      (id) => assigned[id] ?? [],
    );
    expect(rows.map((row) => row.count)).toEqual([1, 2, 0]);
  });
});

describe('renaming', () => {
  it.each([
    ['新名字', '旧名字', '新名字'],
    ['  新名字 ', '旧名字', '新名字'],
    ['旧名字', '旧名字', null],
    [' 旧名字 ', '旧名字', null],
    ['   ', '旧名字', null],
    ['', '旧名字', null],
  ])('%j over %j sends %j', (text, current, expected) => {
    expect(renameTarget(text, current)).toBe(expected);
  });
});
