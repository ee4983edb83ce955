import { useEffect, useLayoutEffect, useRef, type RefObject } from 'react';

// The fields a user types into; checkboxes, buttons and file pickers are not among them.
const TEXT_FIELD = [
  'input:not([type])',
  ...['text', 'search', 'email', 'password', 'tel', 'url', 'number'].map((type) => `input[type="${type}"]`),
  'textarea',
]
  .map((field) => `${field}:not(:disabled):not([hidden])`)
  .join(', ');

function refocus(element: Element | null): void {
  if (element instanceof HTMLElement && element.isConnected) element.focus();
}

/**
 * While active, moves the focus into the container (unless something inside already took
 * it): to its first text field, so typing goes there at once, else to the container itself.
 * Gives it back to the element that had it before, once inactive or unmounted.
 */
export function useFocusReturn(containerRef: RefObject<HTMLElement | null>, active: boolean): void {
  const previous = useRef<Element | null>(null);

  // The return happens in the effect body, not in a cleanup: React puts the focus back on
  // the still-mounted container right after the cleanups of a commit have run.
  useLayoutEffect(() => {
    if (active) {
      previous.current = document.activeElement;
      const container = containerRef.current;
      if (container && !container.contains(document.activeElement)) {
        (container.querySelector<HTMLElement>(TEXT_FIELD) ?? container).focus();
      }
    } else if (previous.current) {
      refocus(previous.current);
      previous.current = null;
    }
  }, [active, containerRef]);

  useEffect(
    () => () => {
      refocus(previous.current);
      previous.current = null;
    },
    [],
  );
}
