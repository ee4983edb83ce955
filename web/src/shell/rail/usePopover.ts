import { useLayoutEffect, useRef } from 'react';
import { popIn, popOut } from '../../theme/motion';
import { usePresence } from '../../kit';

/** A rail menu: pops in when it opens, pops out and stays mounted while it closes. */
export function usePopover<T extends HTMLElement>(open: boolean) {
  const ref = useRef<T>(null);
  const mounted = usePresence(open, (done) => {
    if (ref.current) popOut(ref.current, done);
    else done();
  });
  useLayoutEffect(() => {
    if (open && ref.current) popIn(ref.current);
  }, [open]);
  return { ref, mounted };
}
