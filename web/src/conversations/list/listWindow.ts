// Which rows of the conversation list are drawn: those in the viewport and a margin around it.
// The list's content, top to bottom: the pinned section's head and its body of pinned rows
// (present with at least one pinned row), then the other rows; every row has the same height.

export const ROW_HEIGHT = 66;
export const PIN_HEAD_HEIGHT = 30;
/** Drawn beyond each edge of the viewport, so a scroll of up to this much shows rows already laid out. */
export const OVERSCAN_PX = 6 * ROW_HEIGHT;

/** Open: the body's natural height; closed: none; moving: a collapse tween is anywhere between. */
export type PinnedBody = 'open' | 'closed' | 'moving';

export interface ListShape {
  pinnedCount: number;
  otherCount: number;
  pinnedBody: PinnedBody;
}

/** Row indices `first` up to, not including, `end`. */
export interface RowSpan {
  first: number;
  end: number;
}

export interface ListWindow {
  pinned: RowSpan;
  others: RowSpan;
}

export const EMPTY_SPAN: RowSpan = { first: 0, end: 0 };

function clamp(value: number, max: number): number {
  return Math.min(Math.max(value, 0), max);
}

function spanOf(top: number, count: number, from: number, to: number): RowSpan {
  const first = clamp(Math.floor((from - top) / ROW_HEIGHT), count);
  const end = clamp(Math.ceil((to - top) / ROW_HEIGHT), count);
  return first < end ? { first, end } : EMPTY_SPAN;
}

function union(a: RowSpan, b: RowSpan): RowSpan {
  if (a.end === 0) return b;
  if (b.end === 0) return a;
  return { first: Math.min(a.first, b.first), end: Math.max(a.end, b.end) };
}

export function pinnedBodyHeight(pinnedCount: number): number {
  return pinnedCount * ROW_HEIGHT;
}

function othersTops(shape: ListShape): number[] {
  if (shape.pinnedCount === 0) return [0];
  const open = PIN_HEAD_HEIGHT + pinnedBodyHeight(shape.pinnedCount);
  if (shape.pinnedBody === 'open') return [open];
  if (shape.pinnedBody === 'closed') return [PIN_HEAD_HEIGHT];
  return [PIN_HEAD_HEIGHT, open];
}

/**
 * The rows that meet the viewport widened by `overscan` on both sides. While the pinned body
 * moves, the other rows are those of both of its ends together: wherever the tween is, the
 * rows it shows lie between.
 */
export function listWindow(shape: ListShape, scrollTop: number, viewportHeight: number, overscan = OVERSCAN_PX): ListWindow {
  const from = scrollTop - overscan;
  const to = scrollTop + viewportHeight + overscan;
  const pinned =
    shape.pinnedCount > 0 && shape.pinnedBody !== 'closed' ? spanOf(PIN_HEAD_HEIGHT, shape.pinnedCount, from, to) : EMPTY_SPAN;
  const others = othersTops(shape)
    .map((top) => spanOf(top, shape.otherCount, from, to))
    .reduce(union, EMPTY_SPAN);
  return { pinned, others };
}

function spanCovers(outer: RowSpan, inner: RowSpan): boolean {
  return inner.first >= inner.end || (outer.first <= inner.first && inner.end <= outer.end);
}

/** Whether the drawn window holds every row of the needed one. */
export function windowCovers(drawn: ListWindow, needed: ListWindow): boolean {
  return spanCovers(drawn.pinned, needed.pinned) && spanCovers(drawn.others, needed.others);
}

/** Where a row lies in the list's content; null for a pinned row while its section is closed. */
export function rowTop(shape: ListShape, section: 'pinned' | 'others', index: number): number | null {
  if (section === 'pinned') return shape.pinnedBody === 'open' ? PIN_HEAD_HEIGHT + index * ROW_HEIGHT : null;
  const [top] = othersTops({ ...shape, pinnedBody: shape.pinnedBody === 'moving' ? 'open' : shape.pinnedBody });
  return (top ?? 0) + index * ROW_HEIGHT;
}

/** The scroll offset that brings a row wholly into view by the shortest way, or null when it is in view. */
export function revealScrollTop(top: number, scrollTop: number, viewportHeight: number): number | null {
  if (top < scrollTop) return top;
  if (top + ROW_HEIGHT > scrollTop + viewportHeight) return Math.max(0, top + ROW_HEIGHT - viewportHeight);
  return null;
}

/** A row in view before the list changed, and how far below the viewport's top edge it began. */
export interface ScrollAnchor {
  id: string;
  offset: number;
}

export interface PlacedRows {
  pinned: readonly { id: string }[];
  others: readonly { id: string }[];
}

/** Where the row of `id` lies: undefined when the list has no such row, null while its section is closed. */
export function topOfId(shape: ListShape, rows: PlacedRows, id: string): number | null | undefined {
  const pinnedIndex = rows.pinned.findIndex((row) => row.id === id);
  if (pinnedIndex >= 0) return rowTop(shape, 'pinned', pinnedIndex);
  const index = rows.others.findIndex((row) => row.id === id);
  return index >= 0 ? rowTop(shape, 'others', index) : undefined;
}

/** The rows in view, top to bottom; none at the very top (new rows there should show) or while the pinned body moves. */
export function scrollAnchorsOf(shape: ListShape, rows: PlacedRows, scrollTop: number, viewportHeight: number): ScrollAnchor[] {
  if (scrollTop <= 0 || shape.pinnedBody === 'moving') return [];
  const { pinned, others } = listWindow(shape, scrollTop, viewportHeight, 0);
  const anchors: ScrollAnchor[] = [];
  for (let i = pinned.first; i < pinned.end; i += 1) {
    anchors.push({ id: rows.pinned[i]!.id, offset: (rowTop(shape, 'pinned', i) ?? 0) - scrollTop });
  }
  for (let i = others.first; i < others.end; i += 1) {
    anchors.push({ id: rows.others[i]!.id, offset: (rowTop(shape, 'others', i) ?? 0) - scrollTop });
  }
  return anchors;
}

/**
 * The scroll offset after the list changed that keeps in place the rows that kept their order:
 * the offset most of the anchors ask for (the topmost one's among equals). Rows added above
 * then do not push the view, and a row that moved away from the view does not pull it along.
 * Null when no anchor is left.
 */
export function anchoredScrollTop(shape: ListShape, rows: PlacedRows, anchors: readonly ScrollAnchor[]): number | null {
  const votes = new Map<number, number>();
  let best: { top: number; votes: number } | null = null;
  for (const anchor of anchors) {
    const top = topOfId(shape, rows, anchor.id);
    if (top === null || top === undefined) continue;
    const asked = Math.max(0, top - anchor.offset);
    const count = (votes.get(asked) ?? 0) + 1;
    votes.set(asked, count);
    if (best === null || count > best.votes) best = { top: asked, votes: count };
  }
  return best === null ? null : best.top;
}
