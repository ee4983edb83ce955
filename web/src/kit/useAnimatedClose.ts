import { useCallback, useEffect, useRef, useState } from 'react';
import { EXIT_DEADLINE_MS } from './exitDeadline';
import { useLatest } from './useLatest';

export interface AnimatedClose {
  closing: boolean;
  close: () => void;
}

/**
 * Runs an exit animation before closing: the close callback follows the animation's done,
 * or the deadline, whichever comes first, exactly once.
 */
export function useAnimatedClose(onClose: () => void, animate: (done: () => void) => void): AnimatedClose {
  const [closing, setClosing] = useState(false);
  const closeRef = useLatest(onClose);
  const animateRef = useLatest(animate);
  const pending = useRef<{ started: boolean; cancel: () => void }>({ started: false, cancel: () => {} });

  const close = useCallback(() => {
    if (pending.current.started) return;
    let finished = false;
    const finish = () => {
      if (finished) return;
      finished = true;
      window.clearTimeout(timer);
      closeRef.current();
    };
    const timer = window.setTimeout(finish, EXIT_DEADLINE_MS);
    pending.current = {
      started: true,
      cancel: () => {
        finished = true;
        window.clearTimeout(timer);
      },
    };
    setClosing(true);
    animateRef.current(finish);
  }, [closeRef, animateRef]);

  // Once the owner is gone there is nobody left to close.
  useEffect(() => () => pending.current.cancel(), []);

  return { closing, close };
}
