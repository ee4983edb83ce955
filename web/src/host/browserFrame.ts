// Outside the desktop host there is no window to resize: the browser's viewport stands in for
// it. A fixed-size window is drawn as a centred box of its size; a resizable one is the
// viewport itself, never smaller than the window's minimum.

/** A window's size in logical pixels, its minimum, and whether the user may resize it. */
export interface FrameSize {
  width: number;
  height: number;
  minWidth: number;
  minHeight: number;
  resizable: boolean;
}

/** Lays the page out as the window of `size` would show it (rules in styles/browser-frame.css). */
export function frameInBrowser(size: FrameSize, root: HTMLElement = document.documentElement): void {
  root.dataset.browserFrame = size.resizable ? 'fill' : 'fixed';
  const lengths = { width: size.width, height: size.height, 'min-width': size.minWidth, 'min-height': size.minHeight };
  for (const [name, pixels] of Object.entries(lengths)) root.style.setProperty(`--frame-${name}`, `${pixels}px`);
}
