import type { Page } from '@playwright/test';
import { settled } from '../harness/settled';
import type { CdpPage } from './hostProcess';

// The same screens in two engines, the host's own (Chromium 102) and the checks' headless
// Chromium, driven through one small interface of page expressions, so every step is the very
// same script in both.

export interface Engine {
  name: string;
  evaluate<T>(expression: string): Promise<T>;
  /** Types text into the focused field as a keyboard does. */
  insertText(text: string): Promise<void>;
  screenshot(): Promise<Buffer>;
  /** Moves the mouse to a point of the page, as a user's pointer does. */
  moveMouse(x: number, y: number): Promise<void>;
  /** Waits for a settled page: no motion that will end, no request in flight. */
  settled(): Promise<void>;
}

export function hostEngine(page: CdpPage): Engine {
  return {
    name: 'host',
    evaluate: (expression) => page.evaluate(expression),
    insertText: async (text) => void (await page.send('Input.insertText', { text })),
    screenshot: async () => {
      const reply = await page.send('Page.captureScreenshot', { format: 'png' });
      const data = (reply.result as { data?: string } | undefined)?.data;
      if (data === undefined) throw new Error(`the host took no screenshot: ${JSON.stringify(reply.error)}`);
      return Buffer.from(data, 'base64');
    },
    moveMouse: async (x, y) => void (await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y })),
    settled: () => page.settled(),
  };
}

export function browserEngine(page: Page): Engine {
  return {
    name: 'chromium',
    evaluate: (expression) => page.evaluate(expression),
    insertText: (text) => page.keyboard.insertText(text),
    screenshot: () => page.screenshot({ caret: 'hide' }),
    moveMouse: (x, y) => page.mouse.move(x, y),
    settled: () => settled(page),
  };
}

/**
 * Resolves once fonts are in, the loaded images decoded and two frames drawn; no focus ring or
 * caret stays on screen. Taken on a settled page (`Engine.settled`), after the last request.
 */
export const SETTLED = `(async () => {
  await document.fonts.ready;
  const loaded = [...document.images].filter((image) => image.complete && image.naturalWidth > 0);
  await Promise.all(loaded.map((image) => image.decode().catch(() => undefined)));
  document.activeElement?.blur?.();
  await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  return true;
})()`;

/** A key element's box relative to the element it is laid out on. */
export interface KeyBox {
  name: string;
  selector: string;
  /** The closest ancestor (or the document) the box is measured from. */
  within: string;
}

export type Boxes = Record<string, [number, number, number, number] | null>;

export function boxesExpression(boxes: readonly KeyBox[]): string {
  return `(() => Object.fromEntries(${JSON.stringify(boxes)}.map(({ name, selector, within }) => {
    const element = document.querySelector(selector);
    const frame = element?.closest(within);
    if (!element || !frame) return [name, null];
    const box = element.getBoundingClientRect();
    const outer = frame.getBoundingClientRect();
    return [name, [box.left - outer.left, box.top - outer.top, box.width, box.height].map((value) => Math.round(value * 10) / 10)];
  })))()`;
}

/** The boxes that differ between the engines by more than `slack` pixels on a side. */
export function boxDifferences(screen: string, host: Boxes, browser: Boxes, slack = 1.5): string[] {
  return Object.keys(browser).flatMap((name) => {
    const [a, b] = [host[name], browser[name]];
    const apart = !a || !b || a.some((value, index) => Math.abs(value - b[index]!) > slack);
    return apart ? [`${screen}: ${name} is [x, y, w, h] ${JSON.stringify(a)} in the host, ${JSON.stringify(b)} in Chromium`] : [];
  });
}
