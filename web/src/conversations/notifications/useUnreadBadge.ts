import { useEffect, useRef } from 'react';
import { invoke } from '../../host/core';
import { isDesktopHost } from '../../theme/platform';

function sendBadge(count: number): void {
  invoke('set_unread_badge', { count }).catch(() => undefined);
}

/**
 * Keeps the taskbar's unread mark at `count` inside the desktop host, clearing it on unmount.
 * Every call carries the full count, so the last one to arrive decides the mark.
 */
export function useUnreadBadge(count: number): void {
  const lastSent = useRef<number | null>(null);

  useEffect(() => {
    if (!isDesktopHost || lastSent.current === count) return;
    lastSent.current = count;
    sendBadge(count);
  }, [count]);

  useEffect(() => {
    if (!isDesktopHost) return;
    return () => {
      lastSent.current = null;
      sendBadge(0);
    };
  }, []);
}
