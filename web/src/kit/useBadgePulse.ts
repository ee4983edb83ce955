import { useLayoutEffect, useRef, type RefObject } from 'react';
import { popIn } from '../theme/motion';
import { badgeCountsSignature, grownBadgeKeys, sameBadgeCounts } from './badgeCounts';
import { useLatest } from './useLatest';

function badgeElement(container: Element, key: string): Element | undefined {
  return Array.from(container.querySelectorAll('[data-badge]')).find((el) => el.getAttribute('data-badge') === key);
}

/**
 * Pops each badge whose count grew. Counts are compared only between two enabled runs, so
 * the counts present at mount, or at the moment of enabling, pop nothing.
 */
export function useBadgePulse(
  containerRef: RefObject<Element | null>,
  counts: Readonly<Record<string, number>>,
  enabled = true,
): void {
  const countsRef = useLatest(counts);
  const previous = useRef<{ counts: Readonly<Record<string, number>>; enabled: boolean } | null>(null);
  // The text is worked out again only when a count changed: a list of hundreds redrawn for
  // a keystroke or news without a count would otherwise sort all its keys each time.
  const held = useRef<{ counts: Readonly<Record<string, number>>; signature: string } | null>(null);
  if (held.current === null || !sameBadgeCounts(held.current.counts, counts)) {
    held.current = { counts, signature: badgeCountsSignature(counts) };
  }
  const { signature } = held.current;

  useLayoutEffect(() => {
    const next = countsRef.current;
    const last = previous.current;
    previous.current = { counts: next, enabled };
    const container = containerRef.current;
    if (!last || !last.enabled || !enabled || !container) return;
    for (const key of grownBadgeKeys(last.counts, next)) {
      const badge = badgeElement(container, key);
      if (badge) popIn(badge);
    }
  }, [signature, enabled, containerRef, countsRef]);
}
