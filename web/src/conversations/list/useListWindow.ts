// Keeps the conversation list's window on the scroller: follows scrolling and resizing, keeps
// the rows in view where they were when rows are added or moved above them, and scrolls a newly
// opened conversation's row into view.

import { useLayoutEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { flushSync } from 'react-dom';
import { useLatest } from '../../kit/useLatest';
import {
  anchoredScrollTop,
  listWindow,
  OVERSCAN_PX,
  revealScrollTop,
  windowCovers,
  scrollAnchorsOf,
  topOfId,
  type ListShape,
  type ListWindow,
  type PlacedRows,
  type ScrollAnchor,
} from './listWindow';

interface Viewport {
  top: number;
  height: number;
}

function viewportOf(scroller: HTMLElement): Viewport {
  // A scroller not laid out (the module hidden) has no height yet: the window's is the guess.
  return { top: scroller.scrollTop, height: scroller.clientHeight || window.innerHeight };
}

export function useListWindow(
  scrollerRef: RefObject<HTMLElement | null>,
  shape: ListShape,
  rows: PlacedRows,
  activeId: string | null,
): ListWindow {
  // The window's height stands in until the scroller is measured, so the first drawing is
  // usually the one that stays.
  const [viewport, setViewport] = useState<Viewport>(() => ({ top: 0, height: window.innerHeight }));
  const { pinnedCount, otherCount, pinnedBody } = shape;
  const drawn = useMemo(
    () => listWindow({ pinnedCount, otherCount, pinnedBody }, viewport.top, viewport.height),
    [pinnedCount, otherCount, pinnedBody, viewport],
  );
  const latest = useLatest({ shape, rows, drawn, activeId });
  const anchors = useRef<ScrollAnchor[]>([]);
  const anchoredRows = useRef<PlacedRows>(rows);
  const revealed = useRef<string | null>(null);

  /**
   * Takes the scroller's place. A new window is drawn once the drawn one lacks a row within half
   * the overscan of the viewport, so a scroll redraws every few rows rather than at each one.
   */
  const follow = useRef((now: boolean) => {
    const scroller = scrollerRef.current;
    if (!scroller) return;
    const seen = viewportOf(scroller);
    const { shape: current, rows: placed, drawn: shown } = latest.current;
    anchors.current = scrollAnchorsOf(current, placed, seen.top, seen.height);
    if (windowCovers(shown, listWindow(current, seen.top, seen.height, OVERSCAN_PX / 2))) return;
    // A scroll draws its rows before the frame that shows it.
    if (now) flushSync(() => setViewport(seen));
    else setViewport(seen);
  }).current;

  /**
   * Brings a newly opened conversation's row into view, once: when its row is in the list and
   * the scroller is laid out (a hidden module is tried again when it shows).
   */
  const reveal = useRef(() => {
    const scroller = scrollerRef.current;
    const { shape: current, rows: placed, activeId: open } = latest.current;
    if (!scroller || open === revealed.current || scroller.clientHeight === 0) return;
    const top = open === null ? null : topOfId(current, placed, open);
    if (top === undefined) return;
    revealed.current = open;
    if (top === null) return;
    const target = revealScrollTop(top, scroller.scrollTop, scroller.clientHeight);
    if (target !== null) scroller.scrollTop = target;
  }).current;

  useLayoutEffect(() => {
    const scroller = scrollerRef.current;
    if (!scroller) return;
    if (anchoredRows.current !== rows) {
      anchoredRows.current = rows;
      const kept = anchoredScrollTop(shape, rows, anchors.current);
      if (kept !== null && kept !== scroller.scrollTop) scroller.scrollTop = kept;
    }
    reveal();
    follow(false);
  });

  useLayoutEffect(() => {
    const scroller = scrollerRef.current;
    if (!scroller) return;
    const onScroll = () => follow(true);
    scroller.addEventListener('scroll', onScroll, { passive: true });
    const resizes =
      typeof ResizeObserver === 'undefined'
        ? null
        : new ResizeObserver(() => {
            reveal();
            follow(false);
          });
    resizes?.observe(scroller);
    return () => {
      scroller.removeEventListener('scroll', onScroll);
      resizes?.disconnect();
    };
  }, [scrollerRef, follow, reveal]);

  return drawn;
}
