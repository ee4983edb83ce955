// Which of the held messages the timeline draws: a run of rows around what is on screen, so a
// list of any length costs the same to open, to grow at either end and to scroll through.

/** Rows drawn when the timeline stands at its newest message. */
export const OPEN_ROWS = 100;
/** Rows drawn at most; past this the side away from where rows joined is let go. */
export const MAX_ROWS = 200;
/** Rows added at an edge the reader scrolls near. */
export const STEP_ROWS = 50;
/**
 * Rows drawn when at least this many join the followed end of a list longer than an opening in
 * one change (a flood): only the newest, which land on screen, are mounted; the rest are drawn
 * once the reader scrolls to them. A shorter list is drawn whole.
 */
export const FLOOD_ROWS = 40;

/** Indexes into the list, `end` exclusive. */
export interface RowRange {
  start: number;
  end: number;
}

/** The drawn rows as held between renders: by id, so rows put in front or behind do not move them. */
export interface RowWindow {
  convId: string | null;
  firstId: string | null;
  lastId: string | null;
  /** Drawn from the list's first row: an older page put in front joins the drawing. */
  toStart: boolean;
  /** Drawn through the list's last row: new rows join it while they are followed. */
  toEnd: boolean;
}

export const NO_WINDOW: RowWindow = { convId: null, firstId: null, lastId: null, toStart: false, toEnd: false };

/**
 * The loaded messages' ids in list order, as the window reads them: an array, or a view over
 * the messages that copies none, so a change to a long list costs no pass over all of it.
 */
export interface IdList {
  readonly length: number;
  at(index: number): string | undefined;
  indexOf(id: string): number;
}

export interface WindowFacts {
  convId: string;
  ids: IdList;
  /** The timeline is about to stand at its newest message (opened, first page, history closed). */
  toTail: boolean;
  /** Rows added at the end are followed: the view is about to settle at the bottom. */
  follow: boolean;
  /** A message the view is about to jump to, else null. */
  focusId: string | null;
}

export function tailRange(count: number): RowRange {
  return { start: Math.max(0, count - OPEN_ROWS), end: count };
}

export function rangeAround(index: number, count: number): RowRange {
  const start = Math.max(0, Math.min(index - MAX_ROWS / 2, count - MAX_ROWS));
  return { start, end: Math.min(count, start + MAX_ROWS) };
}

/** The rows to draw for the list as it is now, given what was drawn before. */
export function drawnRange(held: RowWindow, facts: WindowFacts): RowRange {
  const count = facts.ids.length;
  if (count === 0) return { start: 0, end: 0 };
  const kept = held.convId === facts.convId && !facts.toTail ? keptRange(held, facts) : null;
  if (facts.focusId !== null) {
    const at = facts.ids.indexOf(facts.focusId);
    if (at >= 0 && !(kept && at >= kept.start && at < kept.end)) return rangeAround(at, count);
  }
  return kept ?? tailRange(count);
}

function keptRange(held: RowWindow, { ids, follow }: WindowFacts): RowRange | null {
  const count = ids.length;
  const first = held.firstId === null ? -1 : ids.indexOf(held.firstId);
  const last = held.lastId === null ? -1 : ids.indexOf(held.lastId);
  if (first < 0 && last < 0) return null;
  const joined = last < 0 ? 0 : count - (last + 1);
  if (held.toEnd && follow && joined >= FLOOD_ROWS && count > OPEN_ROWS) return { start: count - FLOOD_ROWS, end: count };
  let start = held.toStart ? 0 : first;
  let end = held.toEnd && (follow || last < 0) ? count : last + 1;
  if (end <= 0) end = Math.min(count, Math.max(start, 0) + OPEN_ROWS);
  if (start < 0) start = Math.max(0, end - OPEN_ROWS);
  if (end - start <= MAX_ROWS) return { start, end };
  const grewInFront = held.toStart && first > 0;
  return grewInFront ? { start, end: start + MAX_ROWS } : { start: end - MAX_ROWS, end };
}

export function windowOf(range: RowRange, ids: IdList, convId: string): RowWindow {
  if (range.end <= range.start) return { ...NO_WINDOW, convId };
  return {
    convId,
    firstId: ids.at(range.start) ?? null,
    lastId: ids.at(range.end - 1) ?? null,
    toStart: range.start === 0,
    toEnd: range.end === ids.length,
  };
}

export interface ScrollFacts {
  scrollTop: number;
  contentHeight: number;
  visibleHeight: number;
}

/**
 * Which edge of the drawing the reader has come within a screen of while rows lie beyond it, and
 * the rows drawn once more are added there; null when neither.
 */
export function extendedRange(range: RowRange, count: number, scroll: ScrollFacts): RowRange | null {
  const near = scroll.visibleHeight;
  const below = scroll.contentHeight - scroll.scrollTop - scroll.visibleHeight;
  if (range.start > 0 && scroll.scrollTop < near) {
    const start = Math.max(0, range.start - STEP_ROWS);
    return { start, end: Math.min(range.end, start + MAX_ROWS) };
  }
  if (range.end < count && below < near) {
    const end = Math.min(count, range.end + STEP_ROWS);
    return { start: Math.max(range.start, end - MAX_ROWS), end };
  }
  return null;
}
