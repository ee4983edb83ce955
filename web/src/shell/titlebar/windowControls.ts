import { getCurrentWindow, type HostWindow } from '../../host/window';
import { isDesktopHost } from '../../theme/platform';

// The title bar's window operations; outside the desktop host every operation does nothing.

let current: HostWindow | null = null;

function hostWindow(): Promise<HostWindow> {
  current ??= getCurrentWindow();
  return Promise.resolve(current);
}

function run(operation: (window: HostWindow) => Promise<unknown>): void {
  if (!isDesktopHost) return;
  hostWindow()
    .then(operation)
    .catch(() => undefined);
}

export const minimizeWindow = () => run((window) => window.minimize());
export const toggleMaximizeWindow = () => run((window) => window.toggleMaximize());
export const closeWindow = () => run((window) => window.close());

/**
 * Reports whether the window is maximised now and after every resize; returns the way to stop.
 * Stopping before the listener is in place still removes it once it is.
 */
export function watchMaximized(report: (maximized: boolean) => void): () => void {
  if (!isDesktopHost) return () => undefined;
  let stopped = false;
  let unlisten: (() => void) | null = null;
  const read = (window: HostWindow) =>
    window.isMaximized().then(
      (maximized) => {
        if (!stopped) report(maximized);
      },
      () => undefined,
    );
  hostWindow()
    .then(async (window) => {
      void read(window);
      const stop = await window.onResized(() => void read(window));
      if (stopped) stop();
      else unlisten = stop;
    })
    .catch(() => undefined);
  return () => {
    stopped = true;
    unlisten?.();
  };
}
