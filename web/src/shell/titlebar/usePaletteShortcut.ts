import { useEffect } from 'react';
import { useLatest } from '../../kit/useLatest';

/** Ctrl+K or Meta+K is the palette's own key: it opens the palette, never the browser's action. */
export function isPaletteShortcut(event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey'>): boolean {
  return (event.ctrlKey || event.metaKey) && (event.key === 'k' || event.key === 'K');
}

export function usePaletteShortcut(open: () => void): void {
  const openRef = useLatest(open);
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isPaletteShortcut(event)) return;
      event.preventDefault();
      openRef.current();
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, [openRef]);
}
