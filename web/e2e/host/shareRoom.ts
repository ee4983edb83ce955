import { expect, type Browser, type Page } from '@playwright/test';
import { devSettingsOf } from '../harness/fixtures';
import type { DevServerHandle } from '../harness/servers';
import type { CdpPage, HostProcess } from './hostProcess';
import type { Rgb } from './paintWindow';

// A discussion room with the real host as one member and a headless Chromium page as the
// other, as the screen sharing check and the sharing benchmark set it up.

export const ROOM_TITLE = '共享检查';
export const SETTLE = { timeout: 30_000 };
export const MEMBER_ARGS = ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'];

export async function waitUntil(page: CdpPage, expression: string, what: string, timeout = SETTLE.timeout): Promise<void> {
  await expect
    .poll(() => page.evaluate<boolean>(`Boolean(${expression})`).catch(() => false), { message: what, timeout })
    .toBe(true);
}

export async function run(page: CdpPage, expression: string): Promise<void> {
  await page.evaluate(`(() => { ${expression}; return true; })()`);
}

const sessionScript = (devserver: DevServerHandle, token: string) =>
  `window.__NUVIK_DEV_SETTINGS__ = ${JSON.stringify(devSettingsOf(devserver))};` +
  `sessionStorage.setItem('nv_bearer_token', ${JSON.stringify(token)});` +
  "sessionStorage.setItem('nv_session_active', '1');";

/** The host's main page, reloaded signed in as the token's user against this devserver. */
export async function signedInHostPage(host: HostProcess, devserver: DevServerHandle, token: string): Promise<CdpPage> {
  const page = await host.page();
  await page.send('Page.enable');
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: sessionScript(devserver, token) });
  const loaded = page.waitForEvent('Page.loadEventFired', 20_000);
  await page.send('Page.reload');
  await loaded;
  await page.waitForBridge(Date.now() + 20_000);
  await waitUntil(page, "document.querySelector('.nav-rail')", 'the main shell');
  return page;
}

export async function signedInMemberPage(
  browser: Browser,
  pageUrl: string,
  devserver: DevServerHandle,
  token: string,
): Promise<Page> {
  const context = await browser.newContext({ locale: 'zh-CN', timezoneId: 'Asia/Shanghai' });
  await context.addInitScript(sessionScript(devserver, token));
  const page = await context.newPage();
  await page.goto(pageUrl);
  await expect(page.locator('.nav-rail')).toBeVisible(SETTLE);
  return page;
}

export async function createRoom(devserver: DevServerHandle, token: string): Promise<void> {
  const reply = await fetch(`${devserver.messagingUrl}/api/discussions`, {
    method: 'POST',
    headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
    body: JSON.stringify({ title: ROOM_TITLE, type: 'meeting', visibility: 'public' }),
  });
  expect(reply.status).toBe(201);
}

export async function hostJoins(page: CdpPage): Promise<void> {
  await run(page, "[...document.querySelectorAll('.nav-label')].find((node) => node.textContent === '更多').closest('button').click()");
  await waitUntil(page, "[...document.querySelectorAll('[role=\"menuitem\"]')].some((node) => node.textContent.trim() === '讨论')", 'the more menu');
  await run(page, "[...document.querySelectorAll('[role=\"menuitem\"]')].find((node) => node.textContent.trim() === '讨论').click()");
  const card = `[...document.querySelectorAll('.dlob-card')].find((node) => node.textContent.includes(${JSON.stringify(ROOM_TITLE)}))`;
  await waitUntil(page, card, 'the room in the lobby');
  await run(page, `${card}.click()`);
  await waitUntil(page, `document.querySelector('.droom-title')?.textContent === ${JSON.stringify(ROOM_TITLE)}`, 'the room');
}

export async function browserJoins(page: Page): Promise<void> {
  const rail = page.locator('.nav-rail .nav-btn').filter({ has: page.locator('.nav-label', { hasText: /^更多$/ }) });
  await rail.click();
  await page.getByRole('menu', { name: '更多' }).getByRole('menuitem', { name: '讨论' }).click();
  await page.locator('.dlob-card').filter({ hasText: ROOM_TITLE }).click();
  await expect(page.locator('.droom-title')).toHaveText(ROOM_TITLE, SETTLE);
  await expect(page.locator('.droom-root').getByText('2 人', { exact: true })).toBeVisible(SETTLE);
}

export const shareButton = (title: string) => `document.querySelector('.droom-controls [title=${JSON.stringify(title)}]')`;
const pickerCard = (name: string) => `[...document.querySelectorAll('.ssp-card')].find((card) => card.title === ${JSON.stringify(name)})`;

/** Colours at points of an image or video element given as fractions of its size, in the page. */
export const SAMPLE_SOURCE = `(element, points) => {
  const width = element.videoWidth ?? element.naturalWidth;
  const height = element.videoHeight ?? element.naturalHeight;
  if (!width || !height) return null;
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d', { willReadFrequently: true });
  context.drawImage(element, 0, 0, width, height);
  return points.map(([fx, fy]) => [...context.getImageData(Math.floor(fx * width), Math.floor(fy * height), 1, 1).data].slice(0, 3));
}`;

const near = (actual: number[] | undefined, expected: Rgb) =>
  actual !== undefined && actual.every((value, channel) => Math.abs(value - expected[channel]!) <= 64);

export function shows(samples: number[][] | null, expected: Rgb[]): boolean {
  return samples !== null && expected.every((colour, index) => near(samples[index], colour));
}

/** A picker card's thumbnail of the given colours; none for a source the desktop's own dialog picks. */
export type CardPicture = { points: [number, number][]; colours: Rgb[] } | 'none';

/**
 * Opens the picker, waits for the source's card (until it shows a thumbnail of the given
 * colours: a reopened picker may still show the last list for a moment), checks the groups and
 * picks it; the share then runs, unless `starts` is false (the desktop's dialog may refuse it).
 */
export async function pick(
  page: CdpPage,
  name: string,
  picture: CardPicture,
  { groups = ['屏幕', '窗口'], starts = true }: { groups?: string[]; starts?: boolean } = {},
): Promise<void> {
  await waitUntil(page, shareButton('共享屏幕'), 'the share button');
  await run(page, `${shareButton('共享屏幕')}.click()`);
  const groupTitles = "[...document.querySelectorAll('.ssp-group-title')].map((node) => node.textContent)";
  if (picture === 'none') {
    // Nothing more comes to such a card once it shows, and the list it is in may still be
    // replaced (a reopened picker shows the last one first): it is read and clicked at once.
    let seen: { groups: string[]; image: boolean } | null = null;
    await expect
      .poll(
        async () =>
          (seen = await page.evaluate(`(() => {
            const card = ${pickerCard(name)};
            if (!card) return null;
            const seen = { groups: ${groupTitles}, image: Boolean(card.querySelector('img')) };
            card.click();
            return seen;
          })()`)),
        { message: `the card of ${name}`, timeout: SETTLE.timeout },
      )
      .not.toBeNull();
    expect(seen).toEqual({ groups, image: false });
  } else {
    const image = `${pickerCard(name)}?.querySelector('img')`;
    let last: number[][] | null = null;
    await expect
      .poll(
        async () => {
          last = await page.evaluate<number[][] | null>(
            `(() => { const image = ${image}; return image?.complete ? (${SAMPLE_SOURCE})(image, ${JSON.stringify(picture.points)}) : null; })()`,
          );
          return shows(last, picture.colours);
        },
        { message: `the thumbnail of ${name}`, timeout: SETTLE.timeout },
      )
      .toBe(true);
    expect(await page.evaluate<string[]>(groupTitles)).toEqual(groups);
    await run(page, `${pickerCard(name)}.click()`);
  }
  if (starts) await waitUntil(page, shareButton('停止共享'), 'the share running');
}

/** Samples the other member's screen video (the only screen tile on that side). */
export function remoteScreenSamples(page: Page, points: [number, number][]): Promise<number[][] | null> {
  return page.evaluate(
    ([source, at]) => {
      const video = document.querySelector<HTMLVideoElement>('.droom-tile.is-screen video.droom-tile-video');
      if (!video) return null;
      return (new Function(`return ${source}`)() as (element: Element, points: [number, number][]) => number[][] | null)(video, at);
    },
    [SAMPLE_SOURCE, points] as const,
  );
}

export async function expectRemoteScreen(page: Page, points: [number, number][], colours: Rgb[], what: string): Promise<void> {
  let last: number[][] | null = null;
  try {
    await expect
      .poll(async () => shows((last = await remoteScreenSamples(page, points)), colours), { timeout: 45_000 })
      .toBe(true);
  } catch {
    const video = await page.evaluate(() => {
      const element = document.querySelector<HTMLVideoElement>('.droom-tile.is-screen video.droom-tile-video');
      return element ? { readyState: element.readyState, width: element.videoWidth, height: element.videoHeight } : 'no screen tile';
    });
    throw new Error(`${what}: the other member's screen video (${JSON.stringify(video)}) shows ${JSON.stringify(last)}`);
  }
}

export const OVERLAY_URL = 'nuvik://localhost/index.html?overlay=share';

export async function overlayOpen(host: HostProcess): Promise<boolean> {
  const targets = (await (await fetch(`http://127.0.0.1:${host.port}/json/list`)).json()) as { type: string; url: string }[];
  return targets.some((entry) => entry.type === 'page' && entry.url.startsWith(OVERLAY_URL));
}

/** The share is over on both sides: the other member's tile gone, the host's button and overlay back to none. */
export async function expectShareEnded(host: HostProcess, hostPage: CdpPage, member: Page): Promise<void> {
  await expect(member.locator('.droom-tile.is-screen')).toHaveCount(0, SETTLE);
  await waitUntil(hostPage, shareButton('共享屏幕'), 'the share button off again');
  await expect.poll(() => overlayOpen(host), SETTLE).toBe(false);
}

/** The name the picker gives the first screen. */
export function screenSourceName(page: CdpPage): Promise<string> {
  return page.evaluate<string>(
    "(async () => (await window.__NUVIK_HOST__.invoke('list_capture_sources')).find((source) => source.kind === 'monitor').name)()",
  );
}
