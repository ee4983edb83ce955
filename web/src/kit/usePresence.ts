import { useEffect, useState } from 'react';
import { EXIT_DEADLINE_MS } from './exitDeadline';
import { useLatest } from './useLatest';

/**
 * Keeps a closing layer mounted until its exit animation reports done, or the deadline
 * passes. Returns whether the layer is to be rendered.
 */
export function usePresence(open: boolean, onExit: (done: () => void) => void): boolean {
  const [mounted, setMounted] = useState(open);
  if (open && !mounted) setMounted(true);
  const exitRef = useLatest(onExit);

  useEffect(() => {
    if (open || !mounted) return;
    let finished = false;
    const finish = () => {
      if (finished) return;
      finished = true;
      window.clearTimeout(timer);
      setMounted(false);
    };
    const timer = window.setTimeout(finish, EXIT_DEADLINE_MS);
    exitRef.current(finish);
    return () => {
      finished = true;
      window.clearTimeout(timer);
    };
  }, [open, mounted, exitRef]);

  return open || mounted;
}
