import { describe, expect, it } from 'vitest';
import {
  drawnRange,
  extendedRange,
  FLOOD_ROWS,
  MAX_ROWS,
  NO_WINDOW,
  OPEN_ROWS,
  STEP_ROWS,
  windowOf,
  type RowRange,
  type RowWindow,
  type WindowFacts,
} from './rowWindow';

const idsOf = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => `m${from + i}`);

/** The window that drew rows `from`..`to` (message numbers) of a list of `held` messages. */
function drew(from: number, to: number, held = idsOf(1, 1000)): RowWindow {
  const start = held.indexOf(`m${from}`);
  return windowOf({ start, end: held.indexOf(`m${to}`) + 1 }, held, 'c1');
}

function facts(ids: readonly string[], extra: Partial<WindowFacts> = {}): WindowFacts {
  return { convId: 'c1', ids, toTail: false, follow: false, focusId: null, ...extra };
}

/** The drawn range as the first and last message numbers. */
function drawnNumbers(range: RowRange, ids: readonly string[]): [string, string] | null {
  return range.end > range.start ? [ids[range.start]!, ids[range.end - 1]!] : null;
}

const THOUSAND = idsOf(1, 1000);
const TAIL = drew(1000 - OPEN_ROWS + 1, 1000);

describe('drawn rows', () => {
  it.each<[string, RowWindow, readonly string[], Partial<WindowFacts>, [string, string] | null]>([
    ['an empty list draws nothing', TAIL, [], {}, null],
    ['a conversation opened draws its newest rows', NO_WINDOW, THOUSAND, {}, [`m${1001 - OPEN_ROWS}`, 'm1000']],
    ['another conversation opened starts at its newest rows', { ...drew(1, 100), convId: 'c2' }, THOUSAND, {}, [`m${1001 - OPEN_ROWS}`, 'm1000']],
    ['a short list is drawn whole', NO_WINDOW, idsOf(1, 20), {}, ['m1', 'm20']],
    ['the list standing at its newest message again goes to the tail', drew(1, 100), THOUSAND, { toTail: true }, [`m${1001 - OPEN_ROWS}`, 'm1000']],
    ['nothing changed keeps the rows', drew(300, 400), THOUSAND, {}, ['m300', 'm400']],
    ['a message followed at the bottom joins', TAIL, idsOf(1, 1001), { follow: true }, [`m${1001 - OPEN_ROWS}`, 'm1001']],
    ['a message not followed is not drawn yet', TAIL, idsOf(1, 1001), {}, [`m${1001 - OPEN_ROWS}`, 'm1000']],
    ['a message below undrawn rows is not drawn', drew(300, 400), idsOf(1, 1001), { follow: true }, ['m300', 'm400']],
    ['a flood followed draws only its newest rows', TAIL, idsOf(1, 3000), { follow: true }, [`m${3001 - FLOOD_ROWS}`, 'm3000']],
    [
      'rows joining a little at a time grow the drawing',
      TAIL,
      idsOf(1, 1000 + FLOOD_ROWS - 1),
      { follow: true },
      [`m${1001 - OPEN_ROWS}`, `m${1000 + FLOOD_ROWS - 1}`],
    ],
    [
      'a drawing grown past its bound lets the oldest rows go',
      drew(1001 - MAX_ROWS, 1000),
      idsOf(1, 1010),
      { follow: true },
      [`m${1011 - MAX_ROWS}`, 'm1010'],
    ],
    ['a flood into a short list draws it whole', drew(1, 10, idsOf(1, 10)), idsOf(1, OPEN_ROWS), { follow: true }, ['m1', `m${OPEN_ROWS}`]],
    ['a flood not followed is not drawn yet', TAIL, idsOf(1, 3000), {}, [`m${1001 - OPEN_ROWS}`, 'm1000']],
    ['a flood below undrawn rows is not drawn', drew(300, 400), idsOf(1, 3000), { follow: true }, ['m300', 'm400']],
    ['an older page joins a drawing that starts at the top', drew(1, 30, idsOf(1, 30)), idsOf(-29, 30), {}, ['m-29', 'm30']],
    [
      'an older page at depth lets rows go at the bottom',
      drew(1, MAX_ROWS, idsOf(1, 10_000)),
      idsOf(-29, 10_000),
      {},
      ['m-29', `m${MAX_ROWS - 30}`],
    ],
    ['an older page above undrawn rows is not drawn', drew(300, 400), idsOf(-29, 1000), {}, ['m300', 'm400']],
    ['the newest page replacing the list draws its tail', drew(300, 400), idsOf(2001, 2030), {}, ['m2001', 'm2030']],
    ['the first drawn row gone keeps the last', drew(300, 400), idsOf(350, 1000), {}, ['m350', 'm400']],
    ['the first drawn row gone keeps as many as open', drew(300, 500), idsOf(350, 1000), {}, [`m${501 - OPEN_ROWS}`, 'm500']],
    ['the last drawn row gone at the end keeps to the end', { ...TAIL, lastId: 'pending' }, THOUSAND, {}, [`m${1001 - OPEN_ROWS}`, 'm1000']],
    ['a jump to an undrawn message centres on it', TAIL, THOUSAND, { focusId: 'm500' }, [`m${500 - MAX_ROWS / 2}`, `m${499 + MAX_ROWS / 2}`]],
    ['a jump near the top starts at the top', TAIL, THOUSAND, { focusId: 'm3' }, ['m1', `m${MAX_ROWS}`]],
    ['a jump to a drawn message keeps the rows', drew(300, 400), THOUSAND, { focusId: 'm350' }, ['m300', 'm400']],
    ['a jump to a message not in the list keeps the rows', drew(300, 400), THOUSAND, { focusId: 'x' }, ['m300', 'm400']],
    ['a jump wins over standing at the newest', NO_WINDOW, THOUSAND, { focusId: 'm500', toTail: true }, [`m${500 - MAX_ROWS / 2}`, `m${499 + MAX_ROWS / 2}`]],
  ])('%s', (_name, held, ids, extra, expected) => {
    expect(drawnNumbers(drawnRange(held, facts(ids, extra)), ids)).toEqual(expected);
  });

  it('draws the same rows again from what it drew', () => {
    const ids = idsOf(1, 3000);
    const range = drawnRange(TAIL, facts(ids, { follow: true }));
    expect(drawnRange(windowOf(range, ids, 'c1'), facts(ids, { follow: true }))).toEqual(range);
  });
});

describe('scrolling near an edge of the drawing', () => {
  const screen = { contentHeight: 8000, visibleHeight: 600 };
  it.each<[string, RowRange, number, number, RowRange | null]>([
    ['near the top with rows above', { start: 500, end: 600 }, 1000, 100, { start: 500 - STEP_ROWS, end: 600 }],
    ['near the top of a full drawing lets the bottom go', { start: 500, end: 500 + MAX_ROWS }, 1000, 100, { start: 450, end: 450 + MAX_ROWS }],
    ['near the top with nothing above', { start: 0, end: 100 }, 1000, 100, null],
    ['near the bottom with rows below', { start: 500, end: 600 }, 1000, 7300, { start: 500, end: 600 + STEP_ROWS }],
    ['near the bottom of a full drawing lets the top go', { start: 500, end: 500 + MAX_ROWS }, 1000, 7300, { start: 550, end: 550 + MAX_ROWS }],
    ['near the bottom of the list', { start: 900, end: 1000 }, 1000, 7300, null],
    ['the last rows come in a short step', { start: 900, end: 990 }, 1000, 7300, { start: 900, end: 1000 }],
    ['in the middle', { start: 500, end: 600 }, 1000, 3000, null],
  ])('%s', (_name, range, count, scrollTop, expected) => {
    expect(extendedRange(range, count, { ...screen, scrollTop })).toEqual(expected);
  });
});
