import { describe, expect, it } from 'vitest';
import {
  anchoredScrollTop,
  EMPTY_SPAN,
  listWindow,
  PIN_HEAD_HEIGHT,
  revealScrollTop,
  ROW_HEIGHT,
  scrollAnchorsOf,
  topOfId,
  windowCovers,
  type ListShape,
  type PlacedRows,
} from './listWindow';
import { drawnIndices } from './ChatRows';

const R = ROW_HEIGHT;
const H = PIN_HEAD_HEIGHT;
const shape = (pinnedCount: number, otherCount: number, pinnedBody: ListShape['pinnedBody'] = 'open'): ListShape => ({
  pinnedCount,
  otherCount,
  pinnedBody,
});
const ids = (prefix: string, count: number) => Array.from({ length: count }, (_, i) => ({ id: `${prefix}${i}` }));
const placed = (pinned: number, others: number): PlacedRows => ({ pinned: ids('p', pinned), others: ids('o', others) });

describe('listWindow', () => {
  it.each([
    { name: 'no pinned rows: the top of the list', shape: shape(0, 10_000), top: 0, height: 10 * R, overscan: 0, pinned: EMPTY_SPAN, others: { first: 0, end: 10 } },
    { name: 'a row cut by the bottom edge is drawn', shape: shape(0, 10_000), top: 0, height: 10 * R + 1, overscan: 0, pinned: EMPTY_SPAN, others: { first: 0, end: 11 } },
    { name: 'scrolled into the middle, with the overscan both ways', shape: shape(0, 10_000), top: 5000 * R + 10, height: 10 * R, overscan: 2 * R, pinned: EMPTY_SPAN, others: { first: 4998, end: 5013 } },
    { name: 'the end of the list is not passed', shape: shape(0, 30), top: 25 * R, height: 10 * R, overscan: 2 * R, pinned: EMPTY_SPAN, others: { first: 23, end: 30 } },
    { name: 'an open pinned section shifts the others by its head and rows', shape: shape(3, 100), top: 0, height: 5 * R, overscan: 0, pinned: { first: 0, end: 3 }, others: { first: 0, end: 2 } },
    { name: 'a closed pinned section leaves only its head above the others', shape: shape(3, 100, 'closed'), top: 0, height: 5 * R, overscan: 0, pinned: EMPTY_SPAN, others: { first: 0, end: 5 } },
    { name: 'scrolled past the pinned rows draws none of them', shape: shape(3, 100), top: H + 3 * R + 10 * R, height: 5 * R, overscan: 0, pinned: EMPTY_SPAN, others: { first: 10, end: 15 } },
    { name: 'while the pinned body moves, the others of both its ends', shape: shape(3, 100, 'moving'), top: 0, height: 5 * R, overscan: 0, pinned: { first: 0, end: 3 }, others: { first: 0, end: 5 } },
    { name: 'deep in the list while moving: both ends together', shape: shape(3, 100, 'moving'), top: H + 20 * R, height: 5 * R, overscan: 0, pinned: EMPTY_SPAN, others: { first: 17, end: 25 } },
    { name: 'an empty list', shape: shape(0, 0), top: 0, height: 800, overscan: 100, pinned: EMPTY_SPAN, others: EMPTY_SPAN },
  ])('$name', ({ shape: given, top, height, overscan, pinned, others }) => {
    expect(listWindow(given, top, height, overscan)).toEqual({ pinned, others });
  });

  it('draws a number of rows set by the viewport, however long the list', () => {
    const counts = [100, 10_000, 1_000_000].map((count) => {
      const { others } = listWindow(shape(0, count), 40 * R, 800);
      return others.end - others.first;
    });
    expect(new Set(counts).size).toBe(1);
    expect(counts[0]).toBeLessThan(40);
  });
});

describe('windowCovers', () => {
  const drawn = { pinned: EMPTY_SPAN, others: { first: 10, end: 30 } };
  it.each([
    { name: 'inside', others: { first: 12, end: 28 }, covers: true },
    { name: 'the same', others: { first: 10, end: 30 }, covers: true },
    { name: 'one row further down', others: { first: 11, end: 31 }, covers: false },
    { name: 'one row further up', others: { first: 9, end: 29 }, covers: false },
    { name: 'nothing needed', others: EMPTY_SPAN, covers: true },
  ])('$name', ({ others, covers }) => {
    expect(windowCovers(drawn, { pinned: EMPTY_SPAN, others })).toBe(covers);
  });

  it('needs the pinned rows too', () => {
    expect(windowCovers(drawn, { pinned: { first: 0, end: 2 }, others: EMPTY_SPAN })).toBe(false);
  });
});

describe('topOfId and revealScrollTop', () => {
  it.each([
    { name: 'a pinned row', shape: shape(3, 10), id: 'p2', top: H + 2 * R },
    { name: 'an other row below an open section', shape: shape(3, 10), id: 'o4', top: H + 3 * R + 4 * R },
    { name: 'an other row below a closed section', shape: shape(3, 10, 'closed'), id: 'o4', top: H + 4 * R },
    { name: 'without pinned rows', shape: shape(0, 10), id: 'o4', top: 4 * R },
    { name: 'a pinned row of a closed section is not shown', shape: shape(3, 10, 'closed'), id: 'p1', top: null },
    { name: 'an id the list does not have', shape: shape(3, 10), id: 'x', top: undefined },
  ])('$name', ({ shape: given, id, top }) => {
    expect(topOfId(given, placed(given.pinnedCount, given.otherCount), id)).toBe(top);
  });

  it.each([
    { name: 'a row in view stays', top: 5 * R, scrollTop: 2 * R, viewport: 10 * R, expected: null },
    { name: 'a row above comes to the top edge', top: 5 * R, scrollTop: 8 * R, viewport: 10 * R, expected: 5 * R },
    { name: 'a row below comes to the bottom edge', top: 50 * R, scrollTop: 0, viewport: 10 * R, expected: 41 * R },
    { name: 'a row half under the bottom edge comes up', top: 9.5 * R, scrollTop: 0, viewport: 10 * R, expected: 0.5 * R },
  ])('$name', ({ top, scrollTop, viewport, expected }) => {
    expect(revealScrollTop(top, scrollTop, viewport)).toBe(expected);
  });
});

describe('scroll anchors', () => {
  const rowsOf = (pinned: string[], others: string[]): PlacedRows => ({
    pinned: pinned.map((id) => ({ id })),
    others: others.map((id) => ({ id })),
  });
  const others = Array.from({ length: 100 }, (_, i) => `o${i}`);

  it('takes the rows in view, and none at the very top or while the pinned body moves', () => {
    const rows = rowsOf([], others);
    expect(scrollAnchorsOf(shape(0, 100), rows, 10 * R + 6, 2 * R).map((a) => [a.id, a.offset])).toEqual([
      ['o10', -6],
      ['o11', R - 6],
      ['o12', 2 * R - 6],
    ]);
    expect(scrollAnchorsOf(shape(0, 100), rows, 0, 2 * R)).toEqual([]);
    expect(scrollAnchorsOf(shape(3, 100, 'moving'), rowsOf(['a', 'b', 'c'], others), 10 * R, 2 * R)).toEqual([]);
  });

  it.each([
    { name: 'a row added at the top keeps the view on the same rows', next: ['new', ...others], expected: 11 * R + 6 },
    { name: 'two rows added above', next: ['n1', 'n2', ...others], expected: 12 * R + 6 },
    // The anchor row itself got news and went to the top: the rows around it stay where they were.
    { name: 'the topmost row in view moving to the top pulls nothing along', next: ['o10', ...others.filter((id) => id !== 'o10')], expected: 10 * R + 6 },
    { name: 'a row removed above', next: others.filter((id) => id !== 'o3'), expected: 9 * R + 6 },
    { name: 'a row below the view changing nothing', next: [...others.slice(0, 50), 'late', ...others.slice(50)], expected: 10 * R + 6 },
    { name: 'every row in view gone', next: ['x', 'y'], expected: null },
  ])('$name', ({ next, expected }) => {
    const anchors = scrollAnchorsOf(shape(0, 100), rowsOf([], others), 10 * R + 6, 3 * R);
    expect(anchoredScrollTop(shape(0, next.length), rowsOf([], next), anchors)).toBe(expected);
  });

  it('follows a row that moved from the others into the open pinned section', () => {
    const anchors = scrollAnchorsOf(shape(0, 100), rowsOf([], others), 10 * R, R);
    expect(anchors.map((a) => a.id)).toEqual(['o10']);
    const next = rowsOf(['o10'], others.filter((id) => id !== 'o10'));
    expect(anchoredScrollTop(shape(1, 99), next, anchors)).toBe(H);
  });
});

describe('drawnIndices', () => {
  const chats = ids('c', 100);
  it.each([
    { name: 'the span alone', kept: null, expected: [10, 11, 12] },
    { name: 'a kept row inside the span adds nothing', kept: 'c11', expected: [10, 11, 12] },
    { name: 'a kept row above comes first', kept: 'c2', expected: [2, 10, 11, 12] },
    { name: 'a kept row below comes last', kept: 'c90', expected: [10, 11, 12, 90] },
    { name: 'a kept id of another part is ignored', kept: 'x', expected: [10, 11, 12] },
  ])('$name', ({ kept, expected }) => {
    expect(drawnIndices(chats, { first: 10, end: 13 }, kept)).toEqual(expected);
  });
});
