// The feed's own small motions, on the page's shared durations and eases.

import { gsap } from 'gsap';
import { MOTION_DURATIONS, MOTION_EASES, prefersReducedMotion, runMotion } from '../theme/motion';

/** The heart swells and settles back when a post is liked; nothing under reduced motion. */
export function pulseLikeHeart(heart: Element): void {
  if (prefersReducedMotion()) return;
  gsap.killTweensOf(heart);
  gsap
    .timeline()
    .to(heart, { scale: 1.25, duration: MOTION_DURATIONS.xs, ease: MOTION_EASES.out, transformOrigin: '50% 50%' })
    .to(heart, { scale: 1, duration: MOTION_DURATIONS.xs, ease: MOTION_EASES.back, clearProps: 'transform' });
}

/** The comment box rises into place as it opens. */
export function revealCommentBox(row: Element): void {
  runMotion(
    row,
    () => {
      gsap.fromTo(
        row,
        { opacity: 0, y: 4 },
        { opacity: 1, y: 0, duration: MOTION_DURATIONS.s, ease: MOTION_EASES.out, clearProps: 'transform' },
      );
    },
    { opacity: 1 },
  );
}
