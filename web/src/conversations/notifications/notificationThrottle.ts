// However fast a conversation's messages come, the desktop gets at most one notification of it
// per interval, and that one shows its newest message: a flood into a group is one notification
// that keeps up, not thousands.

export const NOTIFY_INTERVAL_MS = 1_000;

/** A notification; `tag` names its conversation, and a newer one of the same tag replaces it. */
export interface TaggedNotification {
  title: string;
  body: string;
  tag: string;
}

export interface NotificationThrottle {
  notify(notification: TaggedNotification): void;
  /** Drops what waits; nothing is shown after this. */
  dispose(): void;
}

interface Interval {
  timer: ReturnType<typeof setTimeout>;
  /** The newest notification that came during the interval, shown when it ends. */
  newest: TaggedNotification | null;
}

/**
 * The first notification of a tag is shown at once and opens an interval; the newest of those
 * that come during it is shown when it ends, which opens the next.
 */
export function createNotificationThrottle(
  show: (notification: TaggedNotification) => void,
  intervalMs: number = NOTIFY_INTERVAL_MS,
): NotificationThrottle {
  const open = new Map<string, Interval>();

  function showNow(notification: TaggedNotification): void {
    const { tag } = notification;
    open.set(tag, { newest: null, timer: setTimeout(() => end(tag), intervalMs) });
    show(notification);
  }

  function end(tag: string): void {
    const newest = open.get(tag)?.newest ?? null;
    open.delete(tag);
    if (newest) showNow(newest);
  }

  return {
    notify(notification) {
      const interval = open.get(notification.tag);
      if (interval) interval.newest = notification;
      else showNow(notification);
    },
    dispose() {
      for (const interval of open.values()) clearTimeout(interval.timer);
      open.clear();
    },
  };
}
