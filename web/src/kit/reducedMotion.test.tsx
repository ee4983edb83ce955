import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ContextMenu } from './ContextMenu';
import { Modal } from './Modal';

// With the real motion helpers: under reduced motion the exits report done at once.
beforeEach(() => {
  vi.stubGlobal('matchMedia', (query: string) => ({
    matches: query === '(prefers-reduced-motion: reduce)',
    media: query,
    addEventListener() {},
    removeEventListener() {},
  }));
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('under reduced motion', () => {
  it('a closed dialog unmounts without waiting for an animation', () => {
    const { rerender } = render(<Modal open title="我的二维码" onClose={() => {}} />);
    expect(screen.getByRole('dialog')).toBeTruthy();
    rerender(<Modal open={false} title="我的二维码" onClose={() => {}} />);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('a context menu closes at once', () => {
    const onClose = vi.fn();
    render(<ContextMenu x={0} y={0} items={[{ key: 'a', label: '复制', onClick: () => {} }]} onClose={onClose} />);
    act(() => {
      fireEvent.click(screen.getByRole('menuitem', { name: '复制' }));
    });
    expect(onClose).toHaveBeenCalledOnce();
  });
});
