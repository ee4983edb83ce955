import { useEffect, useRef } from 'react';
import { invoke } from '../../host/core';
import { taskbarCount } from '../../kit/badgeCounts';
import { isDesktopHost } from '../../theme/platform';

function sendBadge(count: number): void {
  invoke('set_unread_badge', { count }).catch(() => undefined);
}

/**
 * Keeps the taskbar's unread mark at `count` inside the desktop host, clearing it on unmount.
 * Every call carries the full count, so the last one to arrive decides the mark. The host takes
 * only a whole number, so anything else (a text, NaN) is sent as what it counts for.
 */
export function useUnreadBadge(count: number): void {
  const lastSent = useRef<number | null>(null);
  const sent = taskbarCount(count);

  useEffect(() => {
    if (!isDesktopHost || lastSent.current === sent) return;
    lastSent.current = sent;
    sendBadge(sent);
  }, [sent]);

  useEffect(() => {
    if (!isDesktopHost) return;
    return () => {
      lastSent.current = null;
      sendBadge(0);
    };
  }, []);
}
