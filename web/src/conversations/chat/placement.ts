// Where the timeline stands after its messages change: at the bottom, held in place while an
// older page is prepended, or left alone with the "新消息" pill.

/** Closer than this to the bottom counts as being at the bottom. */
export const AT_BOTTOM_PX = 80;

export interface TimelineMemory {
  convId: string | null;
  firstId: string | null;
  lastId: string | null;
  count: number;
  contentHeight: number;
  /** The scroll offset after the last placement or scroll, before the browser laid out the new list. */
  scrollTop: number;
  historyOpen: boolean;
  jumpNonce: number | null;
  atBottom: boolean;
  /** The first row drawn, which moves when the drawing grows or is let go at its start. */
  drawnFirstId: string | null;
  /** A row on screen and its position in the content, to hold the rows on screen by. */
  anchor: { id: string; top: number } | null;
}

export interface TimelineSnapshot {
  convId: string;
  firstId: string | null;
  lastId: string | null;
  count: number;
  historyOpen: boolean;
  jump: { nonce: number; messageId: string } | null;
  lastIsMine: boolean;
  lastIsMyPending: boolean;
  contentHeight: number;
  drawnFirstId: string | null;
  /** How far the anchor row moved in the content since it was taken; null when it is not drawn. */
  anchorShift: number | null;
}

export type Placement =
  | { kind: 'jump'; messageId: string }
  /** Scroll to the bottom, set the at-bottom flag and clear the new-below flag. */
  | { kind: 'settleAtBottom' }
  /** Scroll to the bottom and change no flag. */
  | { kind: 'scrollToBottom' }
  /** Scroll to this offset, so the rows on screen stay where they were. */
  | { kind: 'holdPosition'; top: number }
  | { kind: 'showNewBelow' }
  | { kind: 'none' };

export const INITIAL_MEMORY: TimelineMemory = {
  convId: null,
  firstId: null,
  lastId: null,
  count: 0,
  contentHeight: 0,
  scrollTop: 0,
  historyOpen: false,
  jumpNonce: null,
  atBottom: true,
  drawnFirstId: null,
  anchor: null,
};

export function decidePlacement(memory: TimelineMemory, now: TimelineSnapshot): Placement {
  if (now.jump && now.jump.nonce !== memory.jumpNonce) return { kind: 'jump', messageId: now.jump.messageId };
  if (now.convId !== memory.convId) return { kind: 'settleAtBottom' };
  if (memory.lastId === null && now.lastId !== null) return { kind: 'settleAtBottom' };
  const firstChanged = now.firstId !== memory.firstId;
  const lastChanged = now.lastId !== memory.lastId;
  if (memory.historyOpen && !now.historyOpen && firstChanged) return { kind: 'settleAtBottom' };
  if (firstChanged && !lastChanged) return holdRowsInPlace(memory, now);
  if (lastChanged) {
    if (now.historyOpen || memory.historyOpen) return now.lastIsMyPending ? { kind: 'scrollToBottom' } : { kind: 'none' };
    return now.lastIsMine || memory.atBottom ? { kind: 'settleAtBottom' } : { kind: 'showNewBelow' };
  }
  // Only the drawing moved (rows drawn or let go at its start): the rows on screen stay.
  if (now.drawnFirstId !== memory.drawnFirstId && now.anchorShift !== null) {
    return { kind: 'holdPosition', top: Math.max(0, memory.scrollTop + now.anchorShift) };
  }
  return { kind: 'none' };
}

/**
 * The first message changed and the last did not: an older page was prepended, or the newest page
 * replaced a longer list from its front. The rows on screen move by the change of the content
 * above them: as far as a row on screen moved, or, with none of them drawn any more, as the
 * content grew (rows let go below the screen move nothing on it). The offset is taken from before the change: by the time this runs the browser may
 * already have moved it (its own scroll anchoring, or lowering an offset past a shrunk end).
 * A reader at the bottom of a list that shrank stays at the bottom.
 */
function holdRowsInPlace(memory: TimelineMemory, now: TimelineSnapshot): Placement {
  const growth = now.anchorShift ?? now.contentHeight - memory.contentHeight;
  if (growth < 0 && memory.atBottom) return { kind: 'settleAtBottom' };
  return { kind: 'holdPosition', top: Math.max(0, memory.scrollTop + growth) };
}

/** A message was added at the end outside a history window: the last row slides up. */
export function appendedAtEnd(memory: TimelineMemory, now: TimelineSnapshot): boolean {
  return (
    !now.historyOpen &&
    now.convId === memory.convId &&
    memory.lastId !== null &&
    now.lastId !== memory.lastId &&
    now.count > memory.count
  );
}

export function isAtBottom(contentHeight: number, scrollTop: number, visibleHeight: number): boolean {
  return contentHeight - scrollTop - visibleHeight < AT_BOTTOM_PX;
}
