// The timeline's scroll behaviour: placement after every change, tracking of the bottom, the
// new-below flag, jumps with their flash, and the motion of the timeline and its last row.

import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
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
import { scrollToMessage, type FlashTimer } from './scrollToMessage';

export interface TimelineInputs {
  convId: string;
  messages: readonly MessageView[];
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
}

function scrollToEnd(area: HTMLElement): void {
  area.scrollTop = area.scrollHeight;
}

export function useTimeline(inputs: TimelineInputs): Timeline {
  const { convId, messages, meId, hasMoreAfter, jumpSignal } = inputs;
  const scrollRef = useRef<HTMLDivElement | null>(null);
  const memory = useRef<TimelineMemory>(INITIAL_MEMORY);
  const flashTimer = useRef<FlashTimer>({ current: null }).current;
  const [newBelow, setNewBelow] = useState(false);
  const latest = useRef(inputs);
  latest.current = inputs;

  const scrollTo = useCallback(
    (messageId: string) => scrollToMessage(scrollRef.current, messageId, flashTimer),
    [flashTimer],
  );

  const first = messages[0];
  const last = messages.at(-1);
  useLayoutEffect(() => {
    const area = scrollRef.current;
    if (!area) return;
    const before = memory.current;
    const snapshot: TimelineSnapshot = {
      convId,
      firstId: first?.id ?? null,
      lastId: last?.id ?? null,
      count: messages.length,
      historyOpen: hasMoreAfter,
      jump: jumpSignal,
      lastIsMine: !!last && last.senderId === meId,
      lastIsMyPending: !!last && last.senderId === meId && !!last.pending,
      contentHeight: area.scrollHeight,
    };
    const placement = decidePlacement(before, snapshot);
    let atBottom = before.atBottom;
    switch (placement.kind) {
      case 'jump':
        if (scrollTo(placement.messageId)) {
          atBottom = false;
          setNewBelow(false);
        }
        latest.current.onJumpDone();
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
    else if (placement.kind !== 'jump' && appendedAtEnd(before, snapshot)) {
      const rows = area.querySelectorAll('[data-mid]');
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
    };
  }, [convId, first?.id, last?.id, messages, hasMoreAfter, meId, jumpSignal, scrollTo, first, last]);

  useEffect(
    () => () => {
      if (flashTimer.current !== null) window.clearTimeout(flashTimer.current);
    },
    [flashTimer],
  );

  const onScroll = useCallback(() => {
    const area = scrollRef.current;
    if (!area) return;
    const atBottom = isAtBottom(area.scrollHeight, area.scrollTop, area.clientHeight);
    // Pictures that finished loading since the last placement count as content already shown.
    memory.current = { ...memory.current, atBottom, contentHeight: area.scrollHeight, scrollTop: area.scrollTop };
    if (!atBottom) return;
    setNewBelow(false);
    if (latest.current.hasMoreAfter) latest.current.onLoadNewer();
  }, []);

  const goToBottom = useCallback(() => {
    const area = scrollRef.current;
    if (area) scrollToEnd(area);
    memory.current = { ...memory.current, atBottom: true };
    setNewBelow(false);
  }, []);

  return { scrollRef, newBelow, onScroll, goToBottom, scrollTo };
}
