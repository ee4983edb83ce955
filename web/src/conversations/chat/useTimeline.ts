// The timeline's scroll behaviour: which rows are drawn, placement after every change, tracking
// of the bottom, the new-below flag, jumps with their flash, and the motion of the timeline and
// its last row.

import { useCallback, useEffect, useLayoutEffect, useMemo, useReducer, useRef, useState, type RefObject } from 'react';
import { flushSync } from 'react-dom';
import { fadeIn, slideUp } from '../../theme/motion';
import type { MessageView } from '../message/messageView';
import {
  appendedAtEnd,
  decidePlacement,
  INITIAL_MEMORY,
  isAtBottom,
  type TimelineMemory,
  type TimelineSnapshot,
} from './placement';
import { drawnRange, extendedRange, NO_WINDOW, rangeAround, tailRange, windowOf, type RowRange, type RowWindow } from './rowWindow';
import { scrollToMessage, type FlashTimer } from './scrollToMessage';
import type { TimelineList } from './timelineList';

export interface TimelineInputs {
  convId: string;
  messages: TimelineList;
  meId: string | null;
  hasMoreAfter: boolean;
  jumpSignal: { nonce: number; messageId: string } | null;
  onJumpDone: () => void;
  onLoadNewer: () => void;
}

export interface Timeline {
  scrollRef: RefObject<HTMLDivElement | null>;
  newBelow: boolean;
  onScroll: () => void;
  goToBottom: () => void;
  scrollTo: (messageId: string) => boolean;
  /** The rows drawn, out of `messages`. */
  drawn: RowRange;
  /** The views of the drawn rows. */
  views: readonly MessageView[];
}

function scrollToEnd(area: HTMLElement): void {
  area.scrollTop = area.scrollHeight;
}

const rowsOf = (area: HTMLElement) => area.querySelectorAll<HTMLElement>('[data-mid]');

/** Where a row stands in the scrolled content. */
function contentTop(area: HTMLElement, row: HTMLElement): number {
  return row.getBoundingClientRect().top - area.getBoundingClientRect().top + area.scrollTop;
}

/** The first drawn row still on screen, found by halving: the rows stand in content order. */
function anchorOf(area: HTMLElement): { id: string; top: number } | null {
  const rows = rowsOf(area);
  const view = area.getBoundingClientRect().top;
  let low = 0;
  let high = rows.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (rows[middle]!.getBoundingClientRect().bottom > view) high = middle;
    else low = middle + 1;
  }
  const row = rows[low];
  if (!row || row.getBoundingClientRect().height === 0) return null;
  return { id: row.dataset.mid ?? '', top: contentTop(area, row) };
}

function drawnRow(area: HTMLElement, id: string): HTMLElement | undefined {
  // Compared as attribute values, so no id is ever read as selector syntax.
  return [...rowsOf(area)].find((row) => row.dataset.mid === id);
}

export function useTimeline(inputs: TimelineInputs): Timeline {
  const { convId, messages, meId, hasMoreAfter, jumpSignal } = inputs;
  const scrollRef = useRef<HTMLDivElement | null>(null);
  const memory = useRef<TimelineMemory>(INITIAL_MEMORY);
  const flashTimer = useRef<FlashTimer>({ current: null }).current;
  const [newBelow, setNewBelowState] = useState(false);
  // Set only when it changes: setting the same flag from an effect still costs a commit.
  const newBelowNow = useRef(false);
  const setNewBelow = useCallback((flag: boolean) => {
    if (newBelowNow.current === flag) return;
    newBelowNow.current = flag;
    setNewBelowState(flag);
  }, []);
  const held = useRef<RowWindow>(NO_WINDOW);
  // A drawing asked for by a scroll and not yet committed: the next scroll waits for it.
  const moving = useRef(false);
  const [, redraw] = useReducer((count: number) => count + 1, 0);
  const { ids, last } = messages;

  const lastId = last?.id ?? null;
  const lastIsMine = !!last && last.senderId === meId;
  const lastIsMyPending = lastIsMine && !!last.pending;
  const before = memory.current;
  const firstId = ids.at(0) ?? null;
  const drawn = drawnRange(held.current, {
    convId,
    ids,
    toTail:
      convId !== before.convId ||
      (before.lastId === null && lastId !== null) ||
      (before.historyOpen && !hasMoreAfter && firstId !== before.firstId),
    follow: lastIsMyPending || (!hasMoreAfter && !before.historyOpen && (before.atBottom || lastIsMine)),
    focusId: jumpSignal && jumpSignal.nonce !== before.jumpNonce ? jumpSignal.messageId : null,
  });

  // Only the drawn rows have views: the placement below runs again when one of them changed.
  const views = useMemo(() => messages.viewsOf(drawn), [messages, drawn.start, drawn.end]);

  const latest = useRef({ inputs, ids, drawn });
  latest.current = { inputs, ids, drawn };

  const moveTo = useCallback((range: RowRange) => {
    const now = latest.current;
    held.current = windowOf(range, now.ids, now.inputs.convId);
    moving.current = true;
    redraw();
  }, []);

  const scrollTo = useCallback(
    (messageId: string) => {
      const area = scrollRef.current;
      if (!area) return false;
      if (!drawnRow(area, messageId)) {
        const at = latest.current.ids.indexOf(messageId);
        if (at < 0) return false;
        flushSync(() => moveTo(rangeAround(at, latest.current.ids.length)));
      }
      return scrollToMessage(area, messageId, flashTimer);
    },
    [flashTimer, moveTo],
  );

  const drawnFirstId = ids.at(drawn.start) ?? null;
  useLayoutEffect(() => {
    const area = scrollRef.current;
    if (!area) return;
    moving.current = false;
    held.current = windowOf(drawn, ids, convId);
    const before = memory.current;
    const anchorRow = before.anchor ? drawnRow(area, before.anchor.id) : undefined;
    const snapshot: TimelineSnapshot = {
      convId,
      firstId,
      lastId,
      count: ids.length,
      historyOpen: hasMoreAfter,
      jump: jumpSignal,
      lastIsMine,
      lastIsMyPending,
      contentHeight: area.scrollHeight,
      drawnFirstId,
      anchorShift: anchorRow && before.anchor ? contentTop(area, anchorRow) - before.anchor.top : null,
    };
    const placement = decidePlacement(before, snapshot);
    let atBottom = before.atBottom;
    switch (placement.kind) {
      case 'jump':
        if (scrollTo(placement.messageId)) {
          atBottom = false;
          setNewBelow(false);
        }
        latest.current.inputs.onJumpDone();
        break;
      case 'settleAtBottom':
        scrollToEnd(area);
        atBottom = true;
        setNewBelow(false);
        break;
      case 'scrollToBottom':
        scrollToEnd(area);
        break;
      case 'holdPosition':
        area.scrollTop = placement.top;
        break;
      case 'showNewBelow':
        setNewBelow(true);
        break;
      case 'none':
        break;
    }
    if (convId !== before.convId) fadeIn(area, { overwrite: true });
    else if (placement.kind !== 'jump' && appendedAtEnd(before, snapshot) && drawn.end === ids.length) {
      const rows = rowsOf(area);
      const row = rows[rows.length - 1];
      if (row) slideUp(row, 8);
    }
    memory.current = {
      convId,
      firstId: snapshot.firstId,
      lastId: snapshot.lastId,
      count: snapshot.count,
      contentHeight: area.scrollHeight,
      scrollTop: area.scrollTop,
      historyOpen: hasMoreAfter,
      jumpNonce: jumpSignal ? jumpSignal.nonce : before.jumpNonce,
      atBottom,
      drawnFirstId,
      anchor: anchorOf(area),
    };
  }, [convId, firstId, lastId, views, ids, drawn.start, drawn.end, drawnFirstId, hasMoreAfter, lastIsMine, lastIsMyPending, jumpSignal, scrollTo, setNewBelow]);

  useEffect(
    () => () => {
      if (flashTimer.current !== null) window.clearTimeout(flashTimer.current);
    },
    [flashTimer],
  );

  const onScroll = useCallback(() => {
    const area = scrollRef.current;
    if (!area) return;
    const { drawn, ids } = latest.current;
    const count = ids.length;
    const scroll = { scrollTop: area.scrollTop, contentHeight: area.scrollHeight, visibleHeight: area.clientHeight };
    const atBottom = drawn.end === count && isAtBottom(scroll.contentHeight, scroll.scrollTop, scroll.visibleHeight);
    // Pictures that finished loading since the last placement count as content already shown.
    memory.current = { ...memory.current, atBottom, contentHeight: area.scrollHeight, scrollTop: area.scrollTop, anchor: anchorOf(area) };
    const wider = moving.current ? null : extendedRange(drawn, count, scroll);
    if (wider) moveTo(wider);
    if (!atBottom) return;
    setNewBelow(false);
    if (latest.current.inputs.hasMoreAfter) latest.current.inputs.onLoadNewer();
  }, [moveTo, setNewBelow]);

  const goToBottom = useCallback(() => {
    const area = scrollRef.current;
    const count = latest.current.ids.length;
    if (latest.current.drawn.end !== count) flushSync(() => moveTo(tailRange(count)));
    if (area) scrollToEnd(area);
    memory.current = { ...memory.current, atBottom: true };
    setNewBelow(false);
  }, [moveTo, setNewBelow]);

  return { scrollRef, newBelow, onScroll, goToBottom, scrollTo, drawn, views };
}
