import { useLayoutEffect, useRef } from 'react';
import { fadeIn } from '../../theme/motion';

/** A row's or a search's error text; it fades in each time a new one shows. */
export function RowError({ text }: { text: string | null | undefined }) {
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (text && ref.current) fadeIn(ref.current);
  }, [text]);
  if (!text) return null;
  return (
    <div ref={ref} className="ct-row-error">
      {text}
    </div>
  );
}
