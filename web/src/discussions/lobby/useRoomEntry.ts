// What the create and join-by-code dialogs share: a fresh start on each opening, one
// request at a time, and on success closing the dialog and entering the room it names.

import { useCallback, useLayoutEffect, useRef, useState } from 'react';
import { failureText } from '../../contacts/dialogs/dialogRules';
import type { DiscussionResponse } from '../../messaging/api';
import { useDiscussion } from '../provider/useDiscussion';

export interface RoomEntry {
  busy: boolean;
  error: string | null;
  setError(error: string | null): void;
  /** Runs the request unless one runs; a failure shows the server's message, else `fallback`. */
  enter(request: () => Promise<DiscussionResponse>, fallback: string): Promise<void>;
}

export function useRoomEntry(open: boolean, onClose: () => void): RoomEntry {
  const { join } = useDiscussion();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // Blocks a second submit before the next render; each opening is its own session.
  const running = useRef(false);
  const session = useRef(0);

  useLayoutEffect(() => {
    if (!open) return;
    session.current += 1;
    running.current = false;
    setBusy(false);
    setError(null);
  }, [open]);

  const enter = useCallback(
    async (request: () => Promise<DiscussionResponse>, fallback: string) => {
      if (running.current) return;
      running.current = true;
      const mine = session.current;
      setBusy(true);
      try {
        const reply = await request();
        if (mine !== session.current) return;
        onClose();
        void join(reply.discussion.id);
      } catch (failure) {
        if (mine === session.current) setError(failureText(failure, fallback));
      } finally {
        if (mine === session.current) {
          running.current = false;
          setBusy(false);
        }
      }
    },
    [join, onClose],
  );

  return { busy, error, setError, enter };
}
