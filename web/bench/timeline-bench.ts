// Steps shared by the timeline benchmarks: a signed-in page on the profiling build against a
// devserver in test mode, and the timings they take in the page on its own clock.
import path from 'node:path';
import { test, type Page } from '@playwright/test';
import { devserverControl, type Control } from '../e2e/harness/control';
import { devSettingsOf } from '../e2e/harness/fixtures';
import { REPO_ROOT, startDevServer, startPageServer, type DevServerHandle, type PageServerHandle } from '../e2e/harness/servers';

export const PROBE = path.join(REPO_ROOT, 'web/bench/render-probe.js');
export const LIN = 'u_lin';
export const CHEN = 'u_chen';
export const BIG_CHAT = 'c_lin_chen';
export const OTHER_CHAT = 'c_team';

/**
 * Runs the file's benchmarks one after another against one devserver (demo data, test mode)
 * and one page server on the profiling build, started before the first and stopped after the
 * last; the handles are read once they are up.
 */
export function benchServers(): { readonly devserver: DevServerHandle; readonly pageServer: PageServerHandle } {
  let devserver: DevServerHandle | undefined;
  let pageServer: PageServerHandle | undefined;
  test.describe.configure({ mode: 'serial' });
  test.beforeAll(async () => {
    devserver = await startDevServer('demo');
    pageServer = await startPageServer();
  });
  test.afterAll(async () => {
    await pageServer?.stop();
    await devserver?.stop();
  });
  return {
    get devserver() {
      if (!devserver) throw new Error('the devserver is not up yet');
      return devserver;
    },
    get pageServer() {
      if (!pageServer) throw new Error('the page server is not up yet');
      return pageServer;
    },
  };
}

/** Opens the profiled page signed in with `token`, its render probe installed before anything runs. */
export async function openProfiledPage(page: Page, devserver: DevServerHandle, pageServer: PageServerHandle, token: string): Promise<void> {
  await page.addInitScript({ path: PROBE });
  await page.addInitScript(
    ({ bearer, settings }) => {
      (globalThis as Record<string, unknown>).__NUVIK_DEV_SETTINGS__ = settings;
      sessionStorage.setItem('nv_bearer_token', bearer);
      sessionStorage.setItem('nv_session_active', '1');
    },
    { bearer: token, settings: devSettingsOf(devserver) },
  );
  await page.goto(`${pageServer.url}/`);
}

export async function signedInPage(page: Page, devserver: DevServerHandle, pageServer: PageServerHandle): Promise<Control> {
  const control = devserverControl(devserver.messagingUrl);
  const { token } = (await control('POST', 'sessions', { userId: LIN })) as { token: string };
  await openProfiledPage(page, devserver, pageServer, token);
  await page.locator(`.msg-chat-item[data-chat-id="${BIG_CHAT}"]`).waitFor({ timeout: 30_000 });
  await frames(page, 2);
  await page.waitForTimeout(1_000);
  return control;
}

export async function frames(page: Page, count: number): Promise<void> {
  await page.evaluate(
    (n) =>
      new Promise<void>((done) => {
        let left = n;
        const tick = () => (--left <= 0 ? done() : requestAnimationFrame(tick));
        requestAnimationFrame(tick);
      }),
    count,
  );
}

/** Waits until a text is in the timeline, polling once a frame. */
export async function timelineShows(page: Page, text: string, timeout = 300_000): Promise<void> {
  await page.waitForFunction((t) => document.querySelector('.msg-scroll')?.textContent?.includes(t) ?? false, text, {
    timeout,
    polling: 'raf',
  });
}

export interface Opened {
  /** From the click to the first frame that has a row of the conversation. */
  firstPaintMs: number;
  /** The longest gap between two frames from the click until a second after that paint. */
  longestFrameMs: number;
  rowsInPage: number;
}

/** Clicks the conversation in the list and times it until painted and a second after. */
export function openConversation(page: Page, convId: string): Promise<Opened> {
  return page.evaluate(
    (id) =>
      new Promise<Opened>((done) => {
        const start = performance.now();
        let lastFrame = start;
        let longest = 0;
        let paintedAt: number | null = null;
        const ours = () =>
          [...document.querySelectorAll<HTMLElement>('.msg-scroll [data-mid]')].some((row) => row.dataset.mid?.startsWith(`${id}_`));
        document.querySelector<HTMLElement>(`.msg-chat-item[data-chat-id="${id}"]`)!.click();
        const frame = (now: number) => {
          longest = Math.max(longest, now - lastFrame);
          lastFrame = now;
          // The frame's own time may precede the click: the paint is timed on the clock.
          if (paintedAt === null && ours()) paintedAt = performance.now();
          if (paintedAt !== null && performance.now() - paintedAt > 1_000) {
            done({
              firstPaintMs: paintedAt - start,
              longestFrameMs: longest,
              rowsInPage: document.querySelectorAll('.msg-scroll [data-mid]').length,
            });
            return;
          }
          requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
      }),
    convId,
  );
}

export const ratio = (value: number, anchor: number) => `${(value / anchor).toFixed(2)}×`;

export function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 === 1 ? sorted[middle]! : (sorted[middle - 1]! + sorted[middle]!) / 2;
}

/** Scrolls down until the timeline's newest held message is drawn and at the bottom. */
export async function toBottom(page: Page): Promise<void> {
  await page.evaluate(
    () =>
      new Promise<void>((done) => {
        const scroller = document.querySelector<HTMLElement>('.msg-scroll')!;
        const lastId = () => [...scroller.querySelectorAll<HTMLElement>('[data-mid]')].at(-1)?.dataset.mid;
        let seen = lastId();
        let still = 0;
        const step = () => {
          scroller.scrollTop = scroller.scrollHeight;
          scroller.dispatchEvent(new Event('scroll'));
          requestAnimationFrame(() =>
            requestAnimationFrame(() => {
              const now = lastId();
              still = now === seen ? still + 1 : 0;
              seen = now;
              if (still >= 3) done();
              else step();
            }),
          );
        };
        step();
      }),
  );
}
