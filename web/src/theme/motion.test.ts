// @vitest-environment jsdom
import { gsap } from 'gsap';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { animateOut, fadeIn, fadeOut, popIn, popOut, prefersReducedMotion, runMotion, slideUp } from './motion';

function setReducedMotion(reduce: boolean | 'unavailable') {
  if (reduce === 'unavailable') {
    vi.stubGlobal('matchMedia', undefined);
    return;
  }
  vi.stubGlobal('matchMedia', (query: string) => ({
    matches: reduce && query === '(prefers-reduced-motion: reduce)',
    media: query,
    addEventListener() {},
    removeEventListener() {},
  }));
}

let el: HTMLElement;
beforeEach(() => {
  el = document.createElement('div');
  document.body.append(el);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  gsap.killTweensOf(el);
  el.remove();
});

describe('prefersReducedMotion', () => {
  it('is read at every call', () => {
    setReducedMotion(false);
    expect(prefersReducedMotion()).toBe(false);
    setReducedMotion(true);
    expect(prefersReducedMotion()).toBe(true);
  });

  it('is false without media queries', () => {
    setReducedMotion('unavailable');
    expect(prefersReducedMotion()).toBe(false);
  });
});

describe('under reduced motion', () => {
  beforeEach(() => setReducedMotion(true));

  it.each([
    ['popIn', () => popIn(el)],
    ['slideUp', () => slideUp(el, 12, 0.05)],
  ])('%s becomes the 0.12 s opacity fade', (_name, start) => {
    const fromTo = vi.spyOn(gsap, 'fromTo');
    start();
    expect(fromTo).toHaveBeenCalledTimes(1);
    const [, from, to] = fromTo.mock.calls[0]!;
    expect(from).toEqual({ opacity: 0 });
    expect(to).toMatchObject({ opacity: 1, duration: 0.12, ease: 'power2.out', clearProps: 'opacity' });
    expect(to).not.toHaveProperty('scale');
    expect(to).not.toHaveProperty('y');
  });

  it('popOut calls back at once without animating', () => {
    const to = vi.spyOn(gsap, 'to');
    const done = vi.fn();
    popOut(el, done);
    expect(done).toHaveBeenCalledTimes(1);
    expect(to).not.toHaveBeenCalled();
  });

  it('fadeIn and fadeOut still run', () => {
    const fromTo = vi.spyOn(gsap, 'fromTo');
    const to = vi.spyOn(gsap, 'to');
    fadeIn(el);
    fadeOut(el, () => {});
    expect(fromTo.mock.calls[0]![2]).toMatchObject({ opacity: 1, duration: 0.18 });
    expect(to.mock.calls[0]![1]).toMatchObject({ opacity: 0, duration: 0.12 });
  });

  it('runMotion sets the end state when there is no fallback', () => {
    const run = vi.fn();
    runMotion(el, run);
    expect(run).not.toHaveBeenCalled();
    expect(el.style.opacity).toBe('1');
    expect([gsap.getProperty(el, 'x'), gsap.getProperty(el, 'y'), gsap.getProperty(el, 'scale')]).toEqual([0, 0, 1]);
  });
});

describe('with motion', () => {
  beforeEach(() => setReducedMotion(false));

  it('popIn scales and clears its transform', () => {
    const fromTo = vi.spyOn(gsap, 'fromTo');
    popIn(el);
    const [, from, to] = fromTo.mock.calls[0]!;
    expect(from).toEqual({ opacity: 0, scale: 0.96 });
    expect(to).toMatchObject({ opacity: 1, scale: 1, duration: 0.18, clearProps: 'transform' });
  });

  it('slideUp takes its distance and stagger', () => {
    const fromTo = vi.spyOn(gsap, 'fromTo');
    slideUp(el, 12, 0.05);
    const [, from, to] = fromTo.mock.calls[0]!;
    expect(from).toEqual({ opacity: 0, y: 12 });
    expect(to).toMatchObject({ opacity: 1, y: 0, duration: 0.24, stagger: 0.05 });
  });

  it('fadeIn keeps or clears opacity and can overwrite running tweens', () => {
    const fromTo = vi.spyOn(gsap, 'fromTo');
    const kill = vi.spyOn(gsap, 'killTweensOf');
    fadeIn(el, { clearProps: false, overwrite: true });
    expect(kill).toHaveBeenCalledWith(el);
    expect(fromTo.mock.calls[0]![2]).not.toHaveProperty('clearProps');
  });

  it('animateOut calls back when the tween completes', async () => {
    const done = vi.fn();
    animateOut(el, { opacity: 0, duration: 0.01 }, done);
    expect(done).not.toHaveBeenCalled();
    await vi.waitFor(() => expect(done).toHaveBeenCalledTimes(1));
  });
});
