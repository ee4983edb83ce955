import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAnimatedClose } from './useAnimatedClose';
import { usePresence } from './usePresence';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('usePresence', () => {
  function renderPresence(open: boolean) {
    const exits: Array<() => void> = [];
    const onExit = vi.fn((done: () => void) => {
      exits.push(done);
    });
    const hook = renderHook(({ isOpen }) => usePresence(isOpen, onExit), { initialProps: { isOpen: open } });
    return { ...hook, onExit, exits };
  }

  it('mounts at once on opening and stays mounted until the exit reports done', () => {
    const { result, rerender, onExit, exits } = renderPresence(false);
    expect(result.current).toBe(false);
    rerender({ isOpen: true });
    expect(result.current).toBe(true);
    expect(onExit).not.toHaveBeenCalled();

    rerender({ isOpen: false });
    expect(result.current).toBe(true);
    expect(onExit).toHaveBeenCalledOnce();
    act(() => exits[0]?.());
    expect(result.current).toBe(false);
  });

  it('unmounts after 600 ms when the exit never reports back, and a late done changes nothing', () => {
    const { result, rerender, exits } = renderPresence(true);
    rerender({ isOpen: false });
    act(() => vi.advanceTimersByTime(599));
    expect(result.current).toBe(true);
    act(() => vi.advanceTimersByTime(1));
    expect(result.current).toBe(false);

    rerender({ isOpen: true });
    act(() => exits[0]?.());
    expect(result.current).toBe(true);
  });

  it('reopening cancels the pending exit', () => {
    const { result, rerender, exits } = renderPresence(true);
    rerender({ isOpen: false });
    rerender({ isOpen: true });
    act(() => {
      exits[0]?.();
      vi.advanceTimersByTime(1000);
    });
    expect(result.current).toBe(true);
  });

  it('never exits a layer that was never open', () => {
    const { onExit } = renderPresence(false);
    act(() => vi.advanceTimersByTime(1000));
    expect(onExit).not.toHaveBeenCalled();
  });
});

describe('useAnimatedClose', () => {
  function renderClose() {
    const exits: Array<() => void> = [];
    const animate = vi.fn((done: () => void) => {
      exits.push(done);
    });
    const onClose = vi.fn();
    const hook = renderHook(({ close }) => useAnimatedClose(close, animate), { initialProps: { close: onClose } });
    return { ...hook, animate, onClose, exits };
  }

  it('closes once, after the animation, however often close is called', () => {
    const { result, animate, onClose, exits } = renderClose();
    expect(result.current.closing).toBe(false);
    act(() => result.current.close());
    act(() => result.current.close());
    expect(result.current.closing).toBe(true);
    expect(animate).toHaveBeenCalledOnce();
    expect(onClose).not.toHaveBeenCalled();

    act(() => exits[0]?.());
    act(() => {
      exits[0]?.();
      vi.advanceTimersByTime(1000);
    });
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('closes after 600 ms with the latest close callback when the animation never ends', () => {
    const { result, rerender, onClose } = renderClose();
    act(() => result.current.close());
    const latest = vi.fn();
    rerender({ close: latest });
    act(() => vi.advanceTimersByTime(600));
    expect(onClose).not.toHaveBeenCalled();
    expect(latest).toHaveBeenCalledOnce();
  });

  it('calls nothing once its owner has unmounted', () => {
    const { result, unmount, onClose, exits } = renderClose();
    act(() => result.current.close());
    unmount();
    exits[0]?.();
    vi.advanceTimersByTime(1000);
    expect(onClose).not.toHaveBeenCalled();
  });
});
