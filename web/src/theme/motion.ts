import { gsap } from 'gsap';

// One rhythm for all motion on the page, and one place that honours reduced motion.

/** Where scripted checks find the running tweens, so they read the page only once its motion has ended. */
export const MOTION_TIMELINE_KEY = '__NUVIK_MOTION__';
(globalThis as Record<string, unknown>)[MOTION_TIMELINE_KEY] = gsap.globalTimeline;

// Tweens follow the clock. By default, frames more than half a second apart (a busy two-core
// machine draws them so) advance every tween by a thirtieth of a second each, which stretched the
// 0.74 s login entry to ten seconds and held back what waits for a tween's end: sign-in completes
// when its success step ends.
gsap.ticker.lagSmoothing(0);

export const MOTION_DURATIONS = { xs: 0.12, s: 0.18, m: 0.24 } as const;

export const MOTION_EASES = {
  out: 'power2.out',
  outStrong: 'power3.out',
  back: 'back.out(1.4)',
} as const;

/** An element, or a selector resolved inside the caller's gsap context. */
export type MotionTarget = gsap.TweenTarget;
export type MotionState = gsap.TweenVars;

const DEFAULT_END_STATE: MotionState = { opacity: 1, x: 0, y: 0, scale: 1 };

export function prefersReducedMotion(): boolean {
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return false;
  try {
    return window.matchMedia('(prefers-reduced-motion: reduce)').matches;
  } catch {
    return false;
  }
}

export function runMotion(
  target: MotionTarget,
  run: () => void,
  endState: MotionState = DEFAULT_END_STATE,
  fallback?: (target: MotionTarget) => void,
): void {
  if (!prefersReducedMotion()) {
    run();
    return;
  }
  if (fallback) fallback(target);
  else gsap.set(target, endState);
}

export function quickFade(target: MotionTarget): void {
  gsap.fromTo(
    target,
    { opacity: 0 },
    { opacity: 1, duration: MOTION_DURATIONS.xs, ease: MOTION_EASES.out, clearProps: 'opacity' },
  );
}

export function popIn(target: MotionTarget): void {
  runMotion(
    target,
    () => {
      gsap.fromTo(
        target,
        { opacity: 0, scale: 0.96 },
        {
          opacity: 1,
          scale: 1,
          duration: MOTION_DURATIONS.s,
          ease: MOTION_EASES.out,
          clearProps: 'transform',
        },
      );
    },
    { opacity: 1, scale: 1 },
    quickFade,
  );
}

export interface FadeInOptions {
  clearProps?: boolean;
  overwrite?: boolean;
}

export function fadeIn(target: MotionTarget, { clearProps = true, overwrite = false }: FadeInOptions = {}): void {
  if (overwrite) gsap.killTweensOf(target);
  gsap.fromTo(
    target,
    { opacity: 0 },
    {
      opacity: 1,
      duration: MOTION_DURATIONS.s,
      ease: MOTION_EASES.out,
      ...(clearProps ? { clearProps: 'opacity' } : {}),
    },
  );
}

export function slideUp(target: MotionTarget, distance = 8, stagger = 0): void {
  runMotion(
    target,
    () => {
      gsap.fromTo(
        target,
        { opacity: 0, y: distance },
        {
          opacity: 1,
          y: 0,
          duration: MOTION_DURATIONS.m,
          ease: MOTION_EASES.out,
          stagger,
          clearProps: 'transform',
        },
      );
    },
    { opacity: 1, y: 0 },
    quickFade,
  );
}

export function fadeOut(target: MotionTarget, done: () => void): void {
  gsap.to(target, {
    opacity: 0,
    duration: MOTION_DURATIONS.xs,
    ease: MOTION_EASES.out,
    onComplete: done,
  });
}

export function animateOut(target: MotionTarget, tween: MotionState, done: () => void): void {
  if (prefersReducedMotion()) {
    done();
    return;
  }
  gsap.to(target, { ...tween, onComplete: done });
}

export function popOut(target: MotionTarget, done: () => void): void {
  animateOut(
    target,
    { opacity: 0, scale: 0.96, duration: MOTION_DURATIONS.xs, ease: MOTION_EASES.out },
    done,
  );
}
