import { cleanup, render } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CountBadge } from './CountBadge';
import { useBadgePulse } from './useBadgePulse';
import { motionStub, resetMotionStub } from './motionStub.test-support';

vi.mock('../theme/motion', async () => (await import('./motionStub.test-support')).motionStub);

beforeEach(resetMotionStub);
afterEach(cleanup);

describe('CountBadge', () => {
  it.each([
    { count: 0, text: null },
    { count: -1, text: null },
    { count: 99, text: '99' },
    { count: 100, text: '99+' },
  ])('count $count shows $text', ({ count, text }) => {
    const { container } = render(<CountBadge count={count} badgeKey="chat" className="gray" />);
    const badge = container.querySelector('.badge-count');
    if (text === null) {
      expect(container.innerHTML).toBe('');
      return;
    }
    expect(badge?.textContent).toBe(text);
    expect(badge?.getAttribute('data-badge')).toBe('chat');
    expect(badge?.classList.contains('gray')).toBe(true);
  });
});

function Column({ counts, enabled }: { counts: Record<string, number>; enabled?: boolean }) {
  const ref = useRef<HTMLDivElement>(null);
  useBadgePulse(ref, counts, enabled);
  return (
    <div ref={ref}>
      {Object.entries(counts).map(([key, count]) => (
        <CountBadge key={key} count={count} badgeKey={key} />
      ))}
    </div>
  );
}

function poppedKeys(): (string | null)[] {
  return motionStub.popIn.mock.calls.map(([el]) => (el as Element).getAttribute('data-badge'));
}

describe('useBadgePulse', () => {
  it('pops only the badges whose count grew, never at mount or on a fall', () => {
    const { rerender } = render(<Column counts={{ a: 1, b: 5, c: 2 }} />);
    expect(poppedKeys()).toEqual([]);

    rerender(<Column counts={{ a: 2, b: 4, c: 2, d: 1 }} />);
    expect(poppedKeys()).toEqual(['a', 'd']);

    motionStub.popIn.mockClear();
    rerender(<Column counts={{ a: 2, b: 4, c: 2, d: 1 }} />);
    rerender(<Column counts={{ a: 0, b: 4, c: 2, d: 1 }} />);
    expect(poppedKeys()).toEqual([]);
  });

  it('pops nothing while disabled, nor for the counts present when it is enabled', () => {
    const { rerender } = render(<Column counts={{ a: 0 }} enabled={false} />);
    rerender(<Column counts={{ a: 3 }} enabled={false} />);
    rerender(<Column counts={{ a: 7 }} enabled />);
    expect(poppedKeys()).toEqual([]);
    rerender(<Column counts={{ a: 8 }} enabled />);
    expect(poppedKeys()).toEqual(['a']);
  });

  it('finds badges by key even when the key is not a plain identifier', () => {
    const { rerender } = render(<Column counts={{ 'conv"1]': 1 }} />);
    rerender(<Column counts={{ 'conv"1]': 2 }} />);
    expect(poppedKeys()).toEqual(['conv"1]']);
  });
});
