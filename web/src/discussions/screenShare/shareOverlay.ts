import { isDesktopHost } from '../../theme/platform';
import { createWebviewWindow, getWindowByLabel, type WebviewWindowOptions } from '../../host/webviewWindow';

// The small always-on-top window shown while a share runs; its page asks the main window to
// stop with the application event below.

export const SHARE_OVERLAY_LABEL = 'share-overlay';
export const SHARE_STOP_EVENT = 'share:stop';

const OVERLAY_WIDTH = 216;
const OVERLAY_HEIGHT = 48;
const OVERLAY_TOP = 18;

export interface ShareOverlayOptions extends WebviewWindowOptions {
  transparent: boolean;
  shadow: boolean;
}

/** Centred horizontally near the top of a screen `availableWidth` wide. */
export function shareOverlayOptions(availableWidth: number): ShareOverlayOptions {
  return {
    url: 'index.html?overlay=share',
    title: '屏幕共享中',
    width: OVERLAY_WIDTH,
    height: OVERLAY_HEIGHT,
    x: Math.max(0, Math.round((availableWidth - OVERLAY_WIDTH) / 2)),
    y: OVERLAY_TOP,
    resizable: false,
    decorations: false,
    transparent: false,
    alwaysOnTop: true,
    skipTaskbar: true,
    shadow: true,
    focus: false,
  };
}

export interface OverlayWindows {
  inHost: boolean;
  availableWidth(): number;
  find(label: string): Promise<{ close(): Promise<void> } | null>;
  create(label: string, options: ShareOverlayOptions): Promise<unknown>;
  log: Pick<Console, 'error'>;
}

const systemWindows = (): OverlayWindows => ({
  inHost: isDesktopHost,
  availableWidth: () => window.screen.availWidth,
  find: getWindowByLabel,
  create: createWebviewWindow,
  log: console,
});

let pendingOpen: Promise<void> | null = null;

async function createUnlessOpen(windows: OverlayWindows): Promise<void> {
  try {
    if (await windows.find(SHARE_OVERLAY_LABEL)) return;
    await windows.create(SHARE_OVERLAY_LABEL, shareOverlayOptions(windows.availableWidth()));
  } catch (error) {
    windows.log.error('创建共享浮窗失败:', error);
  }
}

/** Creates the overlay unless it is open already; a failure is only logged. */
export function openShareOverlay(windows: OverlayWindows = systemWindows()): Promise<void> {
  if (!windows.inHost) return Promise.resolve();
  // Two shares starting at once still make one window.
  if (!pendingOpen) {
    const opening = createUnlessOpen(windows).finally(() => {
      if (pendingOpen === opening) pendingOpen = null;
    });
    pendingOpen = opening;
  }
  return pendingOpen;
}

/** Closes the overlay if it is open; failures are ignored. */
export async function closeShareOverlay(windows: OverlayWindows = systemWindows()): Promise<void> {
  if (!windows.inHost) return;
  try {
    await pendingOpen;
    const overlay = await windows.find(SHARE_OVERLAY_LABEL);
    await overlay?.close();
  } catch {
    // The share has ended either way.
  }
}
