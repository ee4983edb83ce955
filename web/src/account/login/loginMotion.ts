import { gsap } from 'gsap';
import { prefersReducedMotion } from '../../theme/motion';
import { shapeRestingOpacity } from './loginRules';

// The login page's entry and success animations.

const SUCCESS_REDUCED_MOTION_MS = 280;

function between(low: number, high: number): number {
  return low + Math.random() * (high - low);
}

/** Plays the entry and starts the shapes' drift; the returned function stops and undoes it all. */
export function playLoginEntry(root: HTMLElement): () => void {
  const context = gsap.context(() => {
    const shapes = gsap.utils.toArray<HTMLElement>('.login-shape', root);
    if (prefersReducedMotion()) {
      shapes.forEach((shape, position) => gsap.set(shape, { opacity: shapeRestingOpacity(position) }));
      return;
    }
    const timeline = gsap.timeline({ defaults: { ease: 'power2.out', duration: 0.32 } });
    timeline.from('.login-brand', { opacity: 0, x: -6, duration: 0.3 }, 0);
    shapes.forEach((shape, position) => {
      timeline.fromTo(
        shape,
        { scale: 0.6, opacity: 0 },
        {
          scale: 1,
          opacity: shapeRestingOpacity(position),
          duration: 0.38,
          ease: 'back.out(1.5)',
          transformOrigin: '50% 50%',
        },
        0.04 + position * 0.04,
      );
    });
    timeline.from('.login-tile', { scale: 0.6, opacity: 0, duration: 0.36, ease: 'back.out(1.8)' }, 0.08);
    timeline.from('.login-title', { y: 8, opacity: 0 }, 0.2);
    // Transforms are cleared afterwards: they would lift later fields over the account menu.
    timeline.from('.login-reveal', { y: 10, opacity: 0, stagger: 0.04, clearProps: 'transform' }, 0.24);

    shapes.forEach((shape, position) => {
      gsap.to(shape, {
        x: between(-0.1, 0.1) * shape.offsetWidth,
        y: between(-0.12, 0.12) * shape.offsetHeight,
        duration: between(4.5, 7),
        ease: 'sine.inOut',
        repeat: -1,
        yoyo: true,
        delay: 0.5 + 0.2 * position,
      });
    });
    gsap.to('.login-shape-square', { rotation: 360, duration: 26, ease: 'none', repeat: -1 });
  }, root);
  return () => context.revert();
}

/** The success step; sign-in completes when it ends. */
export function playLoginSuccess(root: HTMLElement | null): Promise<void> {
  if (prefersReducedMotion()) return new Promise((resolve) => setTimeout(resolve, SUCCESS_REDUCED_MOTION_MS));
  if (!root) return Promise.resolve();
  return new Promise((resolve) => {
    const q = gsap.utils.selector(root);
    const timeline = gsap.timeline({ defaults: { ease: 'power2.in' }, onComplete: () => resolve() });
    timeline.to(q('.login-tile'), { scale: 1.14, duration: 0.22, ease: 'back.out(2)' }, 0);
    timeline.to(q('.login-shape'), { scale: 0.2, opacity: 0, duration: 0.4, stagger: 0.04 }, 0);
    timeline.to(q('.login-header'), { opacity: 0, duration: 0.4 }, 0.05);
    timeline.to(q('.login-card'), { y: -14, scale: 1.04, opacity: 0, duration: 0.44 }, 0.16);
  });
}
