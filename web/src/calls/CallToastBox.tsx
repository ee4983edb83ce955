import { useLayoutEffect, useRef } from 'react';
import { showToastMotion } from './callMotion';

export function CallToastBox({ text }: { text: string }) {
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => (ref.current ? showToastMotion(ref.current) : undefined), []);
  return (
    <div ref={ref} className="call-toast" role="status">
      {text}
    </div>
  );
}
