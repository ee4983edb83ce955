import { useCallback, useEffect, useRef, useState } from 'react';

export const COPIED_MS = 1600;

/** Writes a text to the clipboard and reports it copied for a while; a new copy restarts the
 * time, a refused clipboard changes nothing. */
export function useCopiedFlag(): { copied: boolean; copy: (text: string) => void; reset: () => void } {
  const [copied, setCopied] = useState(false);
  const timer = useRef<number | null>(null);
  const live = useRef(true);

  const clear = () => {
    if (timer.current !== null) window.clearTimeout(timer.current);
    timer.current = null;
  };

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
      clear();
    };
  }, []);

  const copy = useCallback((text: string) => {
    void navigator.clipboard
      ?.writeText(text)
      .then(() => {
        if (!live.current) return;
        clear();
        setCopied(true);
        timer.current = window.setTimeout(() => {
          timer.current = null;
          setCopied(false);
        }, COPIED_MS);
      })
      .catch(() => undefined);
  }, []);

  const reset = useCallback(() => {
    clear();
    setCopied(false);
  }, []);

  return { copied, copy, reset };
}
