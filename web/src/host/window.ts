import { currentWindowLabel, invoke } from './core';
import { listen, RESIZE_EVENT, type UnlistenFn } from './event';

// Windows of the application by label. Sizes given to the host are logical pixels;
// sizes read from it are physical pixels.

export interface PhysicalSize {
  width: number;
  height: number;
}

export class HostWindow {
  constructor(readonly label: string) {}

  private call<T = void>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    return invoke<T>(`plugin:window|${command}`, { label: this.label, ...args });
  }

  show(): Promise<void> {
    return this.call('show');
  }
  unminimize(): Promise<void> {
    return this.call('unminimize');
  }
  minimize(): Promise<void> {
    return this.call('minimize');
  }
  maximize(): Promise<void> {
    return this.call('maximize');
  }
  unmaximize(): Promise<void> {
    return this.call('unmaximize');
  }
  toggleMaximize(): Promise<void> {
    return this.call('toggle_maximize');
  }
  isMaximized(): Promise<boolean> {
    return this.call<boolean>('is_maximized');
  }
  setFocus(): Promise<void> {
    return this.call('set_focus');
  }
  close(): Promise<void> {
    return this.call('close');
  }
  center(): Promise<void> {
    return this.call('center');
  }
  startDragging(): Promise<void> {
    return this.call('start_dragging');
  }
  setResizable(value: boolean): Promise<void> {
    return this.call('set_resizable', { value });
  }
  setAlwaysOnTop(value: boolean): Promise<void> {
    return this.call('set_always_on_top', { value });
  }
  setMinSize(width: number, height: number): Promise<void> {
    return this.call('set_min_size', { width, height });
  }
  setSize(width: number, height: number): Promise<void> {
    return this.call('set_size', { width, height });
  }
  innerSize(): Promise<PhysicalSize> {
    return this.call<PhysicalSize>('inner_size');
  }
  /** Calls `handler` whenever this window is resized. */
  onResized(handler: (size: PhysicalSize) => void): Promise<UnlistenFn> {
    return listen<PhysicalSize>(RESIZE_EVENT, (event) => handler(event.payload));
  }
}

/** The window of this document ("main" outside the host, where every call rejects). */
export function getCurrentWindow(): HostWindow {
  return new HostWindow(currentWindowLabel() ?? 'main');
}

/** Every open window, in creation order. */
export async function getAllWindows(): Promise<HostWindow[]> {
  const labels = await invoke<string[]>('plugin:window|get_all_windows');
  return labels.map((label) => new HostWindow(label));
}
