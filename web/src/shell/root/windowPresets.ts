import { isDesktopHost } from '../../theme/platform';
import { frameInBrowser, type FrameSize } from '../../host/browserFrame';
import { getCurrentWindow } from '../../host/window';

// The two sizes of the main window: the small fixed login window and the resizable main one.
// Outside the host the page lays itself out at the preset instead (no window calls).

export type WindowPreset = FrameSize;

export const WINDOW_PRESETS = {
  login: { width: 340, height: 500, minWidth: 340, minHeight: 500, resizable: false },
  main: { width: 1000, height: 700, minWidth: 860, minHeight: 600, resizable: true },
} as const satisfies Record<string, WindowPreset>;

export type WindowPresetName = keyof typeof WINDOW_PRESETS;

export interface PresetWindow {
  setResizable(value: boolean): Promise<unknown>;
  setMinSize(width: number, height: number): Promise<unknown>;
  setSize(width: number, height: number): Promise<unknown>;
  center(): Promise<unknown>;
  show(): Promise<unknown>;
  setFocus(): Promise<unknown>;
}

/**
 * Resizes one after another, so a quick sign-out after a sign-in always ends at the login
 * size; a preset equal to the last one requested is skipped.
 */
export function createPresetApplier(inHost: boolean, window: PresetWindow, frame: (preset: WindowPreset) => void = frameInBrowser) {
  let lastRequested: WindowPresetName | undefined;
  let queue: Promise<void> = Promise.resolve();

  const enqueue = (step: () => Promise<void>): Promise<void> => {
    queue = queue.then(step);
    return queue;
  };

  const applyWindowPreset = (name: WindowPresetName): Promise<void> => {
    if (name === lastRequested) return queue;
    lastRequested = name;
    const preset = WINDOW_PRESETS[name];
    if (!inHost) {
      frame(preset);
      return queue;
    }
    return enqueue(async () => {
      try {
        await window.setResizable(preset.resizable);
        await window.setMinSize(preset.minWidth, preset.minHeight);
        await window.setSize(preset.width, preset.height);
        await window.center();
      } catch {
        // A window that cannot be resized stays usable at its current size.
      }
    });
  };

  /**
   * Sizes the window for the guessed sign-in state, then shows it: never shown at the wrong
   * size. Showing takes its place in the queue, so a later resize waits for it.
   */
  const initWindow = (resume: boolean): Promise<void> => {
    void applyWindowPreset(resume ? 'main' : 'login');
    if (!inHost) return queue;
    return enqueue(async () => {
      await window.show().catch(() => undefined);
      await window.setFocus().catch(() => undefined);
    });
  };

  return { applyWindowPreset, initWindow };
}

export const { applyWindowPreset, initWindow } = createPresetApplier(isDesktopHost, getCurrentWindow());
