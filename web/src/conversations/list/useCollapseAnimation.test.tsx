import { cleanup, render } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { collapseTweenHeights, useCollapseAnimation } from './useCollapseAnimation';

const motion = vi.hoisted(() => ({ reduced: false, fromTo: vi.fn() }));
vi.mock('gsap', () => ({ gsap: { fromTo: motion.fromTo, killTweensOf: vi.fn(), ticker: { lagSmoothing: vi.fn() } } }));
vi.mock('../../theme/motion', async () => ({
  ...(await vi.importActual<object>('../../theme/motion')),
  prefersReducedMotion: () => motion.reduced,
}));

afterEach(() => {
  cleanup();
  motion.fromTo.mockClear();
  motion.reduced = false;
});

describe('collapseTweenHeights', () => {
  it.each([
    { name: 'collapse at rest starts from the content', collapsed: true, inline: false, expected: { from: 200, to: 0 } },
    { name: 'collapse mid-tween starts where it is', collapsed: true, inline: true, expected: { from: 80, to: 0 } },
    { name: 'expand at rest starts from 0', collapsed: false, inline: false, expected: { from: 0, to: 200 } },
    { name: 'expand mid-tween starts where it is', collapsed: false, inline: true, expected: { from: 80, to: 200 } },
  ])('$name', ({ collapsed, inline, expected }) => {
    expect(collapseTweenHeights(collapsed, { hasInlineHeight: inline, renderedHeight: 80, contentHeight: 200 })).toEqual(expected);
  });
});

function Body({ collapsed, onMotion }: { collapsed: boolean; onMotion?: (moving: boolean) => void }) {
  const ref = useRef<HTMLDivElement>(null);
  useCollapseAnimation(ref, collapsed, onMotion);
  return <div ref={ref} />;
}

describe('useCollapseAnimation', () => {
  it('tweens on a change of the flag, never on the first render', () => {
    const { rerender } = render(<Body collapsed />);
    expect(motion.fromTo).not.toHaveBeenCalled();
    rerender(<Body collapsed={false} />);
    expect(motion.fromTo).toHaveBeenCalledTimes(1);
    const [, from, to] = motion.fromTo.mock.calls[0] as [unknown, { height: number }, { height: number; overwrite: boolean }];
    expect(from.height).toBe(0);
    expect(to.overwrite).toBe(true);
  });

  it('leaves the collapse to the class under reduced motion, and tells of no motion', () => {
    motion.reduced = true;
    const onMotion = vi.fn();
    const { rerender } = render(<Body collapsed={false} onMotion={onMotion} />);
    rerender(<Body collapsed onMotion={onMotion} />);
    expect(motion.fromTo).not.toHaveBeenCalled();
    expect(onMotion).not.toHaveBeenCalled();
  });

  it('tells when the tween starts and when it is done, or cut off by the unmount', () => {
    const onMotion = vi.fn();
    const { rerender, unmount } = render(<Body collapsed={false} onMotion={onMotion} />);
    rerender(<Body collapsed onMotion={onMotion} />);
    expect(onMotion.mock.calls).toEqual([[true]]);
    const [, , first] = motion.fromTo.mock.calls[0] as [unknown, unknown, { onComplete: () => void }];
    first.onComplete();
    expect(onMotion.mock.calls).toEqual([[true], [false]]);

    rerender(<Body collapsed={false} onMotion={onMotion} />);
    unmount();
    expect(onMotion.mock.calls).toEqual([[true], [false], [true], [false]]);
  });
});
