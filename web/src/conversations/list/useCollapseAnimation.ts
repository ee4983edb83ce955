import { gsap } from 'gsap';
import { useLayoutEffect, useRef, type RefObject } from 'react';
import { useLatest } from '../../kit/useLatest';
import { MOTION_DURATIONS, MOTION_EASES, prefersReducedMotion } from '../../theme/motion';

/** Heights of a collapse or expand tween; the start is where a running tween left the element. */
export function collapseTweenHeights(
  collapsed: boolean,
  sizes: { hasInlineHeight: boolean; renderedHeight: number; contentHeight: number },
): { from: number; to: number } {
  if (collapsed) {
    return { from: sizes.hasInlineHeight ? sizes.renderedHeight : sizes.contentHeight, to: 0 };
  }
  return { from: sizes.hasInlineHeight ? sizes.renderedHeight : 0, to: sizes.contentHeight };
}

/**
 * Animates the element's height when the flag changes, never on the first render. Under
 * reduced motion the collapsed class alone does the job at once. `onMotion` hears true when a
 * tween starts and false once none runs any more (done, or the element unmounted mid-way).
 */
export function useCollapseAnimation(
  elementRef: RefObject<HTMLElement | null>,
  collapsed: boolean,
  onMotion?: (moving: boolean) => void,
): void {
  const shown = useRef(collapsed);
  const motion = useLatest(onMotion);
  const moving = useRef(false);

  useLayoutEffect(() => {
    if (shown.current === collapsed) return;
    shown.current = collapsed;
    const element = elementRef.current;
    if (!element || prefersReducedMotion()) return;
    const { from, to } = collapseTweenHeights(collapsed, {
      hasInlineHeight: element.style.height !== '',
      renderedHeight: element.getBoundingClientRect().height,
      contentHeight: element.scrollHeight,
    });
    moving.current = true;
    motion.current?.(true);
    // overwrite: a flip during a running tween starts from where that tween got to.
    gsap.fromTo(
      element,
      { height: from },
      {
        height: to,
        duration: MOTION_DURATIONS.s,
        ease: MOTION_EASES.out,
        overwrite: true,
        onComplete: () => {
          element.style.removeProperty('height');
          moving.current = false;
          motion.current?.(false);
        },
      },
    );
  }, [collapsed, elementRef, motion]);

  useLayoutEffect(() => {
    const element = elementRef.current;
    return () => {
      if (element) gsap.killTweensOf(element);
      if (moving.current) motion.current?.(false);
    };
  }, [elementRef, motion]);
}
