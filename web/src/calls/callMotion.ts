// The call interface's own entrances; everything else uses the page's shared presets.

import { gsap } from 'gsap';
import { MOTION_DURATIONS, MOTION_EASES, prefersReducedMotion, runMotion } from '../theme/motion';
import { CALL_TOAST_MS } from './callRules';

/** The panel or video window comes in from the right. */
export function slideInFromRight(target: Element): void {
  runMotion(
    target,
    () => {
      gsap.fromTo(
        target,
        { opacity: 0, x: 16 },
        { opacity: 1, x: 0, duration: MOTION_DURATIONS.m, ease: MOTION_EASES.outStrong, clearProps: 'transform' },
      );
    },
    { opacity: 1, x: 0 },
  );
}

/** Drops in from 6 px above and fades out so that it is gone when the toast's time is up. */
export function showToastMotion(target: Element): () => void {
  if (prefersReducedMotion()) {
    gsap.set(target, { opacity: 1, y: 0 });
    return () => gsap.killTweensOf(target);
  }
  const timeline = gsap.timeline();
  timeline.fromTo(target, { opacity: 0, y: -6 }, { opacity: 1, y: 0, duration: MOTION_DURATIONS.s, ease: MOTION_EASES.out });
  timeline.to(
    target,
    { opacity: 0, duration: MOTION_DURATIONS.m, ease: MOTION_EASES.out },
    CALL_TOAST_MS / 1000 - MOTION_DURATIONS.m,
  );
  return () => timeline.kill();
}
