// The lobby's list of live rooms: loaded at once and then every few seconds while the module is
// shown. A failed load keeps what is shown; a reply older than the newest one applied is dropped.

import { useCallback, useEffect, useRef, useState } from 'react';
import { apiGetDiscussions, type Discussion } from '../../messaging/api';
import { DISCUSSION_POLL_MS } from './discussionTypes';

export interface DiscussionList {
  /** Null until the first reply (or the first failure). */
  discussions: readonly Discussion[] | null;
  /** A refresh the user asked for is running. */
  refreshing: boolean;
  refresh(): void;
}

function discussionsOf(reply: { discussions?: unknown }): readonly Discussion[] {
  return Array.isArray(reply.discussions) ? (reply.discussions as Discussion[]) : [];
}

export function useDiscussionList(active: boolean): DiscussionList {
  const [discussions, setDiscussions] = useState<readonly Discussion[] | null>(null);
  const [refreshing, setRefreshing] = useState(false);
  const requests = useRef({ started: 0, applied: 0 });
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const load = useCallback(async () => {
    const counter = requests.current;
    const mine = ++counter.started;
    try {
      const reply = await apiGetDiscussions();
      if (!mounted.current || mine < counter.applied) return;
      counter.applied = mine;
      setDiscussions(discussionsOf(reply ?? {}));
    } catch {
      if (mounted.current) setDiscussions((shown) => shown ?? []);
    }
  }, []);

  useEffect(() => {
    if (!active) return;
    void load();
    const timer = window.setInterval(() => void load(), DISCUSSION_POLL_MS);
    return () => window.clearInterval(timer);
  }, [active, load]);

  const refreshRunning = useRef(false);
  const refresh = useCallback(() => {
    if (refreshRunning.current) return;
    refreshRunning.current = true;
    setRefreshing(true);
    void load().finally(() => {
      refreshRunning.current = false;
      if (mounted.current) setRefreshing(false);
    });
  }, [load]);

  return { discussions, refreshing, refresh };
}
