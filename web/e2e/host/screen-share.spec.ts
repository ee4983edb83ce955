import { chromium, expect, test, type Browser, type Page } from '@playwright/test';
import { CHROMIUM_PATH, chromiumArgs } from '../harness/chromium';
import { devserverControl, type Control } from '../harness/control';
import { devSettingsOf } from '../harness/fixtures';
import { startDevServer, startPageServer, type DevServerHandle, type PageServerHandle } from '../harness/servers';
import { CHEN, LIN, sessionOf } from '../page/messenger-steps';
import { type CdpPage, launchHost, type HostProcess } from './hostProcess';
import { type OwnDisplay, PaintWindow, type Rgb, startOwnDisplay } from './paintWindow';

// Screen sharing in a discussion room as a user does it, through the real binary on a virtual
// display of its own (inside scripts/desktop-session.sh for the bus): the host is one member, a headless Chromium
// page the other. The host's picker lists the real screen and windows with thumbnails, the
// pick starts the host's capture, its frames are decoded in the host's page and sent over the
// room's mesh, and the other member's video shows the colours painted on the shared window or
// screen. The share ends from the overlay window's stop button and when the shared window closes.

const ROOM_TITLE = '共享检查';
const WINDOW_TITLE = 'Nuvik 共享测试窗口';
const OVERLAY_URL = 'nuvik://localhost/index.html?overlay=share';
const SETTLE = { timeout: 30_000 };

const RED: Rgb = [255, 0, 0];
const BLUE: Rgb = [0, 0, 255];
const GREEN: Rgb = [0, 255, 0];
const YELLOW: Rgb = [255, 255, 0];

let devserver: DevServerHandle;
let pageServer: PageServerHandle;
let control: Control;
let host: HostProcess | undefined;
let browser: Browser | undefined;
let display: OwnDisplay | undefined;
const windows: PaintWindow[] = [];

test.beforeAll(async () => {
  [devserver, pageServer] = await Promise.all([startDevServer(), startPageServer()]);
  control = devserverControl(devserver.messagingUrl);
});
test.afterAll(async () => {
  await Promise.all([devserver?.stop(), pageServer?.stop()]);
});
test.afterEach(async ({}, testInfo) => {
  if (testInfo.status !== testInfo.expectedStatus && host) {
    await testInfo.attach('host stderr', { body: host.stderr(), contentType: 'text/plain' });
  }
  host?.kill();
  await browser?.close();
  windows.splice(0).forEach((window) => window.end());
  display?.stop();
});

async function waitUntil(page: CdpPage, expression: string, what: string, timeout = SETTLE.timeout): Promise<void> {
  await expect
    .poll(() => page.evaluate<boolean>(`Boolean(${expression})`).catch(() => false), { message: what, timeout })
    .toBe(true);
}

async function run(page: CdpPage, expression: string): Promise<void> {
  await page.evaluate(`(() => { ${expression}; return true; })()`);
}

const sessionScript = (token: string) =>
  `window.__NUVIK_DEV_SETTINGS__ = ${JSON.stringify(devSettingsOf(devserver))};` +
  `sessionStorage.setItem('nv_bearer_token', ${JSON.stringify(token)});` +
  "sessionStorage.setItem('nv_session_active', '1');";

/** The host's main page, reloaded signed in as the token's user against this devserver. */
async function hostSignedIn(token: string): Promise<CdpPage> {
  display = await startOwnDisplay();
  host = await launchHost({ env: { DISPLAY: display.display } });
  const page = await host.page();
  await page.send('Page.enable');
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: sessionScript(token) });
  const loaded = page.waitForEvent('Page.loadEventFired', 20_000);
  await page.send('Page.reload');
  await loaded;
  await page.waitForBridge(Date.now() + 20_000);
  await waitUntil(page, "document.querySelector('.nav-rail')", 'the main shell');
  return page;
}

async function browserSignedIn(token: string): Promise<Page> {
  browser = await chromium.launch({
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: chromiumArgs(['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream']),
  });
  const context = await browser.newContext({ locale: 'zh-CN', timezoneId: 'Asia/Shanghai' });
  await context.addInitScript(sessionScript(token));
  const page = await context.newPage();
  await page.goto(pageServer.url);
  await expect(page.locator('.nav-rail')).toBeVisible(SETTLE);
  return page;
}

async function createRoom(token: string): Promise<void> {
  const reply = await fetch(`${devserver.messagingUrl}/api/discussions`, {
    method: 'POST',
    headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
    body: JSON.stringify({ title: ROOM_TITLE, type: 'meeting', visibility: 'public' }),
  });
  expect(reply.status).toBe(201);
}

async function hostJoins(page: CdpPage): Promise<void> {
  await run(page, "[...document.querySelectorAll('.nav-label')].find((node) => node.textContent === '更多').closest('button').click()");
  await waitUntil(page, "[...document.querySelectorAll('[role=\"menuitem\"]')].some((node) => node.textContent.trim() === '讨论')", 'the more menu');
  await run(page, "[...document.querySelectorAll('[role=\"menuitem\"]')].find((node) => node.textContent.trim() === '讨论').click()");
  const card = `[...document.querySelectorAll('.dlob-card')].find((node) => node.textContent.includes(${JSON.stringify(ROOM_TITLE)}))`;
  await waitUntil(page, card, 'the room in the lobby');
  await run(page, `${card}.click()`);
  await waitUntil(page, `document.querySelector('.droom-title')?.textContent === ${JSON.stringify(ROOM_TITLE)}`, 'the room');
}

async function browserJoins(page: Page): Promise<void> {
  const rail = page.locator('.nav-rail .nav-btn').filter({ has: page.locator('.nav-label', { hasText: /^更多$/ }) });
  await rail.click();
  await page.getByRole('menu', { name: '更多' }).getByRole('menuitem', { name: '讨论' }).click();
  await page.locator('.dlob-card').filter({ hasText: ROOM_TITLE }).click();
  await expect(page.locator('.droom-title')).toHaveText(ROOM_TITLE, SETTLE);
  await expect(page.locator('.droom-root').getByText('2 人', { exact: true })).toBeVisible(SETTLE);
}

const shareButton = (title: string) => `document.querySelector('.droom-controls [title=${JSON.stringify(title)}]')`;
const pickerCard = (name: string) => `[...document.querySelectorAll('.ssp-card')].find((card) => card.title === ${JSON.stringify(name)})`;

/** Colours at points of an image or video element given as fractions of its size, in the page. */
const SAMPLE_SOURCE = `(element, points) => {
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

function shows(samples: number[][] | null, expected: Rgb[]): boolean {
  return samples !== null && expected.every((colour, index) => near(samples[index], colour));
}

/** Samples the other member's screen video (the only screen tile on that side). */
function remoteScreenSamples(page: Page, points: [number, number][]): Promise<number[][] | null> {
  return page.evaluate(
    ([source, at]) => {
      const video = document.querySelector<HTMLVideoElement>('.droom-tile.is-screen video.droom-tile-video');
      if (!video) return null;
      return (new Function(`return ${source}`)() as (element: Element, points: [number, number][]) => number[][] | null)(video, at);
    },
    [SAMPLE_SOURCE, points] as const,
  );
}

async function expectRemoteScreen(page: Page, points: [number, number][], colours: Rgb[], what: string): Promise<void> {
  let last: number[][] | null = null;
  try {
    await expect
      .poll(async () => shows((last = await remoteScreenSamples(page, points)), colours), { timeout: 45_000 })
      .toBe(true);
  } catch {
    throw new Error(`${what}: the other member's screen video shows ${JSON.stringify(last)}`);
  }
}

/**
 * Opens the picker, waits until the source's card shows a thumbnail of the given colours (a
 * reopened picker may still show the last list for a moment), checks the groups and picks it.
 */
async function pick(page: CdpPage, name: string, thumbnail: { points: [number, number][]; colours: Rgb[] }): Promise<void> {
  await waitUntil(page, shareButton('共享屏幕'), 'the share button');
  await run(page, `${shareButton('共享屏幕')}.click()`);
  const image = `${pickerCard(name)}?.querySelector('img')`;
  let last: number[][] | null = null;
  await expect
    .poll(
      async () => {
        last = await page.evaluate<number[][] | null>(
          `(() => { const image = ${image}; return image?.complete ? (${SAMPLE_SOURCE})(image, ${JSON.stringify(thumbnail.points)}) : null; })()`,
        );
        return shows(last, thumbnail.colours);
      },
      { message: `the thumbnail of ${name}`, timeout: SETTLE.timeout },
    )
    .toBe(true);
  const groups = await page.evaluate<string[]>("[...document.querySelectorAll('.ssp-group-title')].map((node) => node.textContent)");
  expect(groups).toEqual(['屏幕', '窗口']);
  await run(page, `${pickerCard(name)}.click()`);
  await waitUntil(page, shareButton('停止共享'), 'the share running');
}

async function overlayOpen(target: HostProcess): Promise<boolean> {
  const targets = (await (await fetch(`http://127.0.0.1:${target.port}/json/list`)).json()) as { type: string; url: string }[];
  return targets.some((entry) => entry.type === 'page' && entry.url.startsWith(OVERLAY_URL));
}

async function expectShareEnded(hostPage: CdpPage, member: Page): Promise<void> {
  await expect(member.locator('.droom-tile.is-screen')).toHaveCount(0, SETTLE);
  await waitUntil(hostPage, shareButton('共享屏幕'), 'the share button off again');
  await expect.poll(() => overlayOpen(host!), SETTLE).toBe(false);
}

test('a window and the screen picked in the host reach the other member and stop from the overlay or by closing the window', async () => {
  test.setTimeout(240_000);
  await control('POST', 'reset');
  const [linToken, chenToken] = await Promise.all([sessionOf(control, LIN), sessionOf(control, CHEN)]);
  await createRoom(linToken);
  const [hostPage, member] = await Promise.all([hostSignedIn(linToken), browserSignedIn(chenToken)]);
  await hostJoins(hostPage);
  await browserJoins(member);

  const halves: [number, number][] = [
    [0.25, 0.5],
    [0.75, 0.5],
  ];
  const windowName = `窗口 · ${WINDOW_TITLE}`;

  await test.step('a window: its colours at the other member, then the overlay stops it', async () => {
    const window = await PaintWindow.open(display!.display, WINDOW_TITLE, { width: 640, height: 360, x: 60, y: 120 });
    windows.push(window);
    await window.paintHalves(RED, BLUE);
    await pick(hostPage, windowName, { points: halves, colours: [RED, BLUE] });
    await expect.poll(() => overlayOpen(host!), SETTLE).toBe(true);
    await expectRemoteScreen(member, halves, [RED, BLUE], 'red | blue');
    await window.paintHalves(GREEN, YELLOW);
    await expectRemoteScreen(member, halves, [GREEN, YELLOW], 'green | yellow after repainting');

    const overlay = await host!.page(OVERLAY_URL);
    await waitUntil(overlay, "document.querySelector('.share-overlay-stop')", 'the overlay stop button');
    await run(overlay, "document.querySelector('.share-overlay-stop').click()");
    overlay.close();
    await expectShareEnded(hostPage, member);
  });

  await test.step('a window that closes while shared ends the share', async () => {
    const window = windows[0]!;
    await window.paintHalves(BLUE, RED);
    await pick(hostPage, windowName, { points: halves, colours: [BLUE, RED] });
    await expectRemoteScreen(member, halves, [BLUE, RED], 'blue | red');
    await window.close();
    await expectShareEnded(hostPage, member);
  });

  await test.step('the whole screen, stopped from the overlay', async () => {
    // Covers the screen but for the overlay, which stays on top near the top edge.
    const window = await PaintWindow.open(display!.display, 'Nuvik 全屏测试', { width: 1920, height: 1080, x: 0, y: 0 });
    windows.push(window);
    await window.paintHalves(YELLOW, BLUE);
    const lowHalves: [number, number][] = [
      [0.25, 0.75],
      [0.75, 0.75],
    ];
    const screenName = await hostPage.evaluate<string>(
      "(async () => (await window.__NUVIK_HOST__.invoke('list_capture_sources')).find((source) => source.kind === 'monitor').name)()",
    );
    await pick(hostPage, screenName, { points: lowHalves, colours: [YELLOW, BLUE] });
    await expectRemoteScreen(member, lowHalves, [YELLOW, BLUE], 'yellow | blue on the screen');

    const overlay = await host!.page(OVERLAY_URL);
    await run(overlay, "document.querySelector('.share-overlay-stop').click()");
    overlay.close();
    await expectShareEnded(hostPage, member);
  });
});
