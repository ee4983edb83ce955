import { afterEach, describe, expect, it, vi } from 'vitest';

// The window as the title bar sees it: a fake host window whose resize listener the test fires.
const host = vi.hoisted(() => {
  const state = {
    maximized: false,
    resized: null as null | (() => void),
    unlistened: 0,
    calls: [] as string[],
    listenGate: Promise.resolve(),
  };
  const window = {
    minimize: async () => void state.calls.push('minimize'),
    toggleMaximize: async () => void state.calls.push('toggle_maximize'),
    close: async () => void state.calls.push('close'),
    isMaximized: async () => state.maximized,
    onResized: async (handler: () => void) => {
      await state.listenGate;
      state.resized = handler;
      return () => {
        state.unlistened += 1;
        state.resized = null;
      };
    },
  };
  return { state, window };
});
vi.mock('../../host/window', () => ({ getCurrentWindow: () => host.window }));
vi.mock('../../theme/platform', () => ({ isDesktopHost: true }));

const { closeWindow, minimizeWindow, toggleMaximizeWindow, watchMaximized } = await import('./windowControls');

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => {
  host.state.maximized = false;
  host.state.unlistened = 0;
  host.state.calls = [];
  host.state.listenGate = Promise.resolve();
});

describe('the window buttons inside the host', () => {
  it('call the window operations', async () => {
    minimizeWindow();
    toggleMaximizeWindow();
    closeWindow();
    await settle();
    expect(host.state.calls).toEqual(['minimize', 'toggle_maximize', 'close']);
  });

  it('read the maximised state at once and again after each resize', async () => {
    const seen: boolean[] = [];
    const stop = watchMaximized((maximized) => seen.push(maximized));
    await settle();
    expect(seen).toEqual([false]);
    // Maximised by a double click on the title bar: only the resize event tells.
    host.state.maximized = true;
    host.state.resized?.();
    await settle();
    expect(seen).toEqual([false, true]);
    stop();
    expect(host.state.unlistened).toBe(1);
  });

  it('remove a listener that arrives only after unmounting', async () => {
    let open: () => void = () => undefined;
    host.state.listenGate = new Promise<void>((resolve) => (open = resolve));
    const seen: boolean[] = [];
    const stop = watchMaximized((maximized) => seen.push(maximized));
    stop();
    open();
    await settle();
    expect(host.state.unlistened).toBe(1);
    expect(seen).toEqual([]);
  });
});
