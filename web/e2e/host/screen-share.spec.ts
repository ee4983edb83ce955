import { chromium, expect, test, type Browser, type Page } from '@playwright/test';
import { CHROMIUM_PATH, chromiumArgs } from '../harness/chromium';
import { devserverControl, type Control } from '../harness/control';
import { startDevServer, startPageServer, type DevServerHandle, type PageServerHandle } from '../harness/servers';
import { CHEN, LIN, sessionOf } from '../page/messenger-steps';
import { type CdpPage, launchHost, type HostProcess } from './hostProcess';
import { type OwnDisplay, PaintWindow, type Rgb, startOwnDisplay } from './paintWindow';
import {
  browserJoins,
  createRoom,
  expectRemoteScreen,
  expectShareEnded,
  hostJoins,
  MEMBER_ARGS,
  OVERLAY_URL,
  overlayOpen,
  pick,
  run,
  screenSourceName,
  SETTLE,
  signedInHostPage,
  signedInMemberPage,
  waitUntil,
} from './shareRoom';

// Screen sharing in a discussion room as a user does it, through the real binary on a virtual
// display of its own (inside scripts/desktop-session.sh for the bus): the host is one member, a headless Chromium
// page the other. The host's picker lists the real screen and windows with thumbnails, the
// pick starts the host's capture, its frames are decoded in the host's page and sent over the
// room's mesh, and the other member's video shows the colours painted on the shared window or
// screen. The share ends from the overlay window's stop button and when the shared window closes.

const WINDOW_TITLE = 'Nuvik 共享测试窗口';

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

async function hostSignedIn(token: string): Promise<CdpPage> {
  display = await startOwnDisplay();
  host = await launchHost({ env: { DISPLAY: display.display } });
  return signedInHostPage(host, devserver, token);
}

async function browserSignedIn(token: string): Promise<Page> {
  browser = await chromium.launch({ executablePath: CHROMIUM_PATH, headless: true, args: chromiumArgs(MEMBER_ARGS) });
  return signedInMemberPage(browser, pageServer.url, devserver, token);
}

test('a window and the screen picked in the host reach the other member and stop from the overlay or by closing the window', async () => {
  test.setTimeout(240_000);
  await control('POST', 'reset');
  const [linToken, chenToken] = await Promise.all([sessionOf(control, LIN), sessionOf(control, CHEN)]);
  await createRoom(devserver, linToken);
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
    await expectShareEnded(host!, hostPage, member);
  });

  await test.step('a window that closes while shared ends the share', async () => {
    const window = windows[0]!;
    await window.paintHalves(BLUE, RED);
    await pick(hostPage, windowName, { points: halves, colours: [BLUE, RED] });
    await expectRemoteScreen(member, halves, [BLUE, RED], 'blue | red');
    await window.close();
    await expectShareEnded(host!, hostPage, member);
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
    const screenName = await screenSourceName(hostPage);
    await pick(hostPage, screenName, { points: lowHalves, colours: [YELLOW, BLUE] });
    await expectRemoteScreen(member, lowHalves, [YELLOW, BLUE], 'yellow | blue on the screen');

    const overlay = await host!.page(OVERLAY_URL);
    // A document with its bridge in place may not have drawn its button yet.
    await waitUntil(overlay, "document.querySelector('.share-overlay-stop')", 'the overlay stop button');
    await run(overlay, "document.querySelector('.share-overlay-stop').click()");
    overlay.close();
    await expectShareEnded(host!, hostPage, member);
  });
});
