import { invoke } from './core';
import { getAllWindows, HostWindow } from './window';

// Windows the page opens at run time, each showing an application page.

export interface WebviewWindowOptions {
  /** An application page, relative to the page's origin ("index.html?overlay=share"). */
  url: string;
  title?: string;
  width?: number;
  height?: number;
  minWidth?: number;
  minHeight?: number;
  x?: number;
  y?: number;
  center?: boolean;
  resizable?: boolean;
  decorations?: boolean;
  alwaysOnTop?: boolean;
  skipTaskbar?: boolean;
  focus?: boolean;
  visible?: boolean;
}

/** Opens a window labelled `label`; rejects with the host's text when it cannot. */
export async function createWebviewWindow(label: string, options: WebviewWindowOptions): Promise<HostWindow> {
  await invoke('plugin:webview|create_webview_window', { options: { ...options, label } });
  return new HostWindow(label);
}

/** The open window labelled `label`, or null. */
export async function getWindowByLabel(label: string): Promise<HostWindow | null> {
  const windows = await getAllWindows();
  return windows.find((window) => window.label === label) ?? null;
}
