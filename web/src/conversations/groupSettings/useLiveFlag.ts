import { useEffect, useRef } from 'react';

/** True while the component is mounted: a reply that comes back later sets no state. */
export function useLiveFlag(): { readonly current: boolean } {
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);
  return live;
}
