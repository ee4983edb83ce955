import { describe, expect, it } from 'vitest';
import { friendGrid, shownFriendColumns, type FriendColumn } from './friendColumns';

describe('friends table columns', () => {
  const all: FriendColumn[] = ['name', 'title', 'department', 'email'];

  it.each<[string, number | null, boolean, FriendColumn[]]>([
    ['closed drawer keeps every column, even in a narrow area', 300, false, all],
    ['open drawer before the area is measured', null, true, all],
    ['open drawer with room for all four', 546, true, all],
    ['one pixel short drops the e-mail first', 545, true, ['name', 'title', 'department']],
    ['the main window\'s starting size keeps name and job title', 351, true, ['name', 'title']],
    ['exactly name and job title', 326, true, ['name', 'title']],
    ['narrower still keeps the name alone', 325, true, ['name']],
    ['the name stays whatever the width', 50, true, ['name']],
  ])('%s', (_case, width, drawerOpen, expected) => {
    expect(shownFriendColumns(width, drawerOpen)).toEqual(expected);
  });

  it.each<[FriendColumn[], string, number]>([
    [all, 'minmax(200px, 1fr) minmax(110px, 160px) minmax(100px, 140px) minmax(120px, 200px)', 546],
    [['name', 'title'], 'minmax(200px, 1fr) minmax(110px, 160px)', 326],
    [['name'], 'minmax(200px, 1fr)', 216],
  ])('tracks and smallest width of %j', (columns, tracks, minWidth) => {
    expect(friendGrid(columns)).toEqual({ tracks, minWidth });
  });
});
