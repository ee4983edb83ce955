import { gsap } from 'gsap';
import { MOTION_DURATIONS, MOTION_EASES, prefersReducedMotion } from '../theme/motion';

/** The newly shown pane settles into place: from 4 px lower and transparent, or only a fade under reduced motion. */
export function revealPane(pane: Element): void {
  const reduced = prefersReducedMotion();
  gsap.fromTo(
    pane,
    reduced ? { opacity: 0 } : { opacity: 0, y: 4 },
    {
      opacity: 1,
      ...(reduced ? {} : { y: 0 }),
      duration: reduced ? MOTION_DURATIONS.xs : MOTION_DURATIONS.s,
      ease: MOTION_EASES.out,
      clearProps: reduced ? 'opacity' : 'opacity,transform',
      overwrite: true,
    },
  );
}

/** The browser's own menu stays only where text is edited. */
export function keepsNativeContextMenu(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  return target.closest('input, textarea, [contenteditable]:not([contenteditable="false"])') !== null;
}
